#pragma once
// Checks a family's table of internal-call names, typed from its documentation, against the managed
// set's declarations and the engine's registrations (the runtime must be started).
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/InternalCalls.h"

// The set's internal calls by managed name, without their parameter lists.
inline std::set<std::string> DeclaredInternalCallNames()
{
    std::set<std::string> names;
    for (const char* const* name = kovra::icalls::kInternalCallNames; *name != nullptr; ++name)
    {
        std::string full(*name);
        names.insert(full.substr(0, full.find('(')));
    }
    return names;
}

// Whether a declared call ("PalvoEngine.Canvas::get_renderMode") waits for its engine module, which
// registers it once it is built (the table of Tests/Mono/ObjectBindingTests.cpp).
bool IsWaitingEngineCall(const std::string& name);

// Every name of `table` ("PalvoEngine.Transform::INTERNAL_get_position") must be declared by the set
// and resolve to a registered function; each miss is reported by name.
inline void ExpectEngineCallsDeclaredAndRegistered(std::initializer_list<const char*> table)
{
    const std::set<std::string> declared = DeclaredInternalCallNames();
    for (const char* name : table)
    {
        EXPECT_TRUE(declared.count(name) != 0) << "not declared: " << name;
        EXPECT_NE(kovra::vm::InternalCalls::Resolve(name), nullptr) << "not registered: " << name;
    }
}
