#pragma once
// The one list of alias names. Two descriptions of the runtime name some records and entry points
// differently; the description that specifies a thing in full gives its name, the other name is
// an alias listed here and nowhere else.
//
// Records (the registration tables, their interning and pools define these in full):
//   KovraGenericInst      -> KovraTypeArgumentList
//   KovraGenericContext   -> KovraTypeArgumentContext
//   KovraGenericClass     -> KovraGenericClassInstance
//   KovraGenericMethod    -> KovraGenericMethodInstance
//   KovraImage            -> KovraImageRecord          (runtime image record)
//   KovraAssembly         -> KovraAssemblyDefinition   (assembly record of the metadata file)
//   KovraAssemblyName     -> KovraAssemblyNameDefinition
//   KovraDomain           -> KovraDomainRecord
//
// Embedding entry points (the start-up and shutdown description names them in full):
//   kovra_shutdown        -> kovra_terminate
//   kovra_domain_get      -> kovra_root_domain
//   kovra_type_get_object -> kovra_reflection_object_of_type
//
// Entry points are aliased where they are defined (the runtime's C interface) by forwarding to
// the full name; records are aliased here.
#include "libkovra/vm/Records.h"
#include "libkovra/metadata/MetadataFormat.h"

using KovraGenericInst = KovraTypeArgumentList;
using KovraGenericContext = KovraTypeArgumentContext;
using KovraGenericClass = KovraGenericClassInstance;
using KovraGenericMethod = KovraGenericMethodInstance;
using KovraAssembly = KovraAssemblyDefinition;
using KovraAssemblyName = KovraAssemblyNameDefinition;
