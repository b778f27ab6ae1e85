/*
 * Inserts thousands commas by counting the characters left, so "1234" gets one before the 2.
 */
#include "platform/format/NumberText.h"

namespace numbertext {

QString GroupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

}
