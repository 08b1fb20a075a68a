#pragma once
#include "Tools/kovragen/Model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kovragen
{
    // Assigns type-usage, custom-attribute, default-value and invoker indices and C++ names.
    void AssignTables(Model& model);
    int UsageOf(Model& model, const Sig* sig, uint16_t attrs, bool byRef);

    std::vector<uint8_t> WriteMetadata(const Model& model);

    struct GeneratedFile
    {
        std::string name;
        std::string text;
    };
    std::vector<GeneratedFile> WriteCode(const Model& model);

    // The managed full name of a method for internal calls: "Ns.Class::Method(Ns.T,Ns.U&)".
    std::string InternalCallName(const MethodInfo& method);
    // Invoker shape of a method: return and parameter kinds as the invoker passes them.
    std::string InvokerShape(const Model& model, const Signature& signature);
    // Index of an argument list in the registration's generic instances, added when missing.
    int ArgumentListOf(Model& model, const std::vector<const Sig*>& arguments);
}
