#pragma once

#include "platform/ado/Error.h"
#include "platform/trap/Trap.h"

// Lets trap::Attempt take the database layer's error values as they are, e.g.
//   ado::Error error;
//   trap::Attempt([&] { return Run(sql, &error); }, [&] { return error; });
// The failed statement goes to the log as the detail, with the passwords of the guards in force masked.
namespace trap {

template <>
struct FailureFrom<ado::Error> {
    static Failure Of(const ado::Error& e) { return Failure{e.Number, e.Description, e.Sql}; }
};

} // namespace trap
