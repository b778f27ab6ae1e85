#pragma once

#include <QByteArray>

#include <cstdlib>
#include <ctime>

// Sets the process's local time zone (an Olson name) while it lives, then puts the old one back.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~LocalTimeZone()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    bool had_;
    QByteArray old_;
};
