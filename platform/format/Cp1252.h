#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Windows-1252, the 8-bit text of the accounting package's files, done here so the result never
// depends on the machine's codecs or locale.
namespace cp1252 {

// Every byte has a character; the five bytes the code page leaves undefined keep their Latin-1 value.
QString Decode(QByteArrayView bytes);
// A character the code page lacks becomes "?".
QByteArray Encode(const QString& text);

}
