#pragma once

#include <QString>

// What a deployment decides for the users of all its programs: where support is reached. Whoever
// installs it sets the values once per computer in the machine store (product "Tempolark",
// section "Deployment"); the clock's help and the utility panel read the same ones, so a person
// is never given two numbers.
struct SupportContact {
    QString Telephone; // "SupportPhone": the number alone
    QString Hours;     // "SupportHours": when someone answers it
    QString Email;     // "SupportEmail": the address alone
};

// The values as stored, each falling back to the maker's own where the deployment set none.
SupportContact ReadSupportContact();

// "1-800-555-0142, 8am to 4pm Pacific Standard Time, Monday to Friday, legal holidays excluded":
// the number with its hours, as every text that offers the telephone line says it.
QString SupportLineText(const SupportContact& contact);
