#pragma once

#include "shared/Deployment.h"

#include <QString>

// What a deployment of the program decides for its users: where support is reached (shared with
// the utility panel) and where the update page is. Both are read from the machine store (product
// "Tempolark", section "Deployment"), so whoever installs the program sets them once for every
// user of a computer.

// "Telephone support: " and the number with its hours.
QString SupportPhoneLine(const SupportContact& contact);
// "E-mail: " and the address.
QString SupportEmailLine(const SupportContact& contact);
// "UpdatePageAddress".
QString ReadUpdatePageAddress();

// "1.0.0": the version the program was built as, each part a whole number without leading zeros.
QString ProgramVersionText();

// The text of the "How to get help" box.
QString ContactUsText(const SupportContact& contact);
// The text of the "Check for Tempolark Update" box.
QString UpdateCheckText(const QString& version, const QString& UpdatePageAddress);
// Only a web page is handed to the browser: an http or https address with a host.
bool IsWebAddress(const QString& address);
