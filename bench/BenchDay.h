#pragma once

// The working day every benchmark's generated history repeats: two work sessions around a
// lunch break, and a short evening session.
struct DayPiece {
    const char* type;
    const char* in;
    const char* out;
    double hours;
};

inline constexpr DayPiece kBenchDay[] = {
    {"HoursWorked", "08:00:00", "12:00:00", 4.0},
    {"Lunch/Break", "12:00:00", "12:30:00", -0.5},
    {"HoursWorked", "12:30:00", "16:45:00", 4.25},
    {"HoursWorked", "18:00:00", "19:30:00", 1.5},
};
