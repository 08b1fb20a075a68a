#include "Tests/Kovra/Vm/VmTestSupport.h"

#include "KovraSet/Ids.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Type.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;

namespace
{
    KovraClass* TypeClass(int32_t typeIndex) { return MetadataCache::GetClassFromTypeIndex(typeIndex); }

    class EmbeddingApi : public VmTest
    {
    };

    TEST_F(EmbeddingApi, EdgeCases)
    {
        KovraClass* square = TypeClass(kovra::ids::kType_KovraTests_Square);
        KovraClass* shape = TypeClass(kovra::ids::kType_KovraTests_Shape);
        KovraClass* ticker = TypeClass(kovra::ids::kType_KovraTests_Ticker);

        const KovraMethodInfo* add = Class::GetMethodFromName(ticker, "Add", 2);
        EXPECT_NE(kovra_method_get_param(add, 1), nullptr);
        EXPECT_EQ(kovra_method_get_param(add, 2), nullptr);

        void* iterator = nullptr;
        EXPECT_EQ(kovra_class_get_methods(TypeClass(kovra::ids::kType_KovraTests_OnlyStatics), &iterator), nullptr);
        EXPECT_EQ(iterator, nullptr);

        EXPECT_EQ(kovra_class_enum_basetype(square), nullptr);
        EXPECT_EQ(kovra_class_enum_basetype(TypeClass(kovra::ids::kType_KovraTests_Shade)), g_CoreClasses.byteClass->byvalType);

        EXPECT_TRUE(kovra_class_has_parent(square, square));
        EXPECT_TRUE(kovra_class_has_parent(square, shape));
        EXPECT_FALSE(kovra_class_has_parent(shape, square));

        EXPECT_EQ(RaisedBy([&] { EXPECT_EQ(kovra_object_new(TypeClass(kovra::ids::kType_KovraTests_Faulty)), nullptr); }).type, "");

        char* first = kovra_type_get_name(square->byvalType);
        char* second = kovra_type_get_name(square->byvalType);
        EXPECT_NE(first, second);
        EXPECT_STREQ(first, "KovraTests.Square");
        EXPECT_STREQ(second, "KovraTests.Square");
        kovra_free(first);
        kovra_free(second);
    }

    TEST_F(EmbeddingApi, EveryAliasAnswersAsItsName)
    {
        KovraClass* square = TypeClass(kovra::ids::kType_KovraTests_Square);
        KovraClass* shape = TypeClass(kovra::ids::kType_KovraTests_Shape);
        KovraClass* shade = TypeClass(kovra::ids::kType_KovraTests_Shade);
        const KovraFieldInfo* side = Class::GetFieldFromName(square, "side");
        const KovraMethodInfo* area = Class::GetMethodFromName(square, "Area", 0);
        const KovraType* type = square->byvalType;
        KovraClass* ints = kovra_array_class_get(g_CoreClasses.int32Class, 1);
        struct Pair
        {
            const char* alias;
            uintptr_t viaAlias;
            uintptr_t viaName;
        };
        auto u = [](auto value) { return uintptr_t(value); };
        const Pair pairs[] = {
            {"kovra_class_assignable_to", u(kovra_class_assignable_to(square, shape, true)), u(kovra_class_is_subclass_of(square, shape, true))},
            {"kovra_class_derives_from", u(kovra_class_derives_from(square, shape)), u(kovra_class_has_parent(square, shape))},
            {"kovra_class_flag_valuetype", u(kovra_class_flag_valuetype(shade)), u(kovra_class_is_valuetype(shade))},
            {"kovra_class_flag_enum", u(kovra_class_flag_enum(shade)), u(kovra_class_is_enum(shade))},
            {"kovra_class_flag_abstract", u(kovra_class_flag_abstract(shape)), u(kovra_class_is_abstract(shape))},
            {"kovra_class_flag_interface", u(kovra_class_flag_interface(shape)), u(kovra_class_is_interface(shape))},
            {"kovra_class_flag_generic_definition", u(kovra_class_flag_generic_definition(shape)), u(kovra_class_is_generic(shape))},
            {"kovra_class_flag_generic_instance", u(kovra_class_flag_generic_instance(shape)), u(kovra_class_is_inflated(shape))},
            {"kovra_class_of_type", u(kovra_class_of_type(type)), u(kovra_class_from_type(type))},
            {"kovra_class_or_element_class_of_type", u(kovra_class_or_element_class_of_type(ints->byvalType)),
             u(kovra_type_get_class_or_element_class(ints->byvalType))},
            {"kovra_type_code_of_type", u(kovra_type_code_of_type(type)), u(kovra_type_get_type(type))},
            {"kovra_find_class_by_name", u(kovra_find_class_by_name(square->image, "KovraTests", "Square")),
             u(kovra_class_from_name(square->image, "KovraTests", "Square"))},
            {"kovra_find_loaded_assembly", u(kovra_find_loaded_assembly(kovra_root_domain(), "KovraTests.dll")),
             u(kovra_domain_assembly_open(kovra_domain_get(), "KovraTests.dll"))},
            {"kovra_image_of_assembly", u(kovra_image_of_assembly(kovra_find_loaded_assembly(kovra_root_domain(), "KovraTests.dll"))),
             u(kovra_assembly_get_image(kovra_domain_assembly_open(kovra_domain_get(), "KovraTests.dll")))},
            {"kovra_core_library_image", u(kovra_core_library_image()), u(kovra_get_corlib())},
            {"kovra_root_domain", u(kovra_root_domain()), u(kovra_domain_get())},
            {"kovra_name_of_class", u(kovra_name_of_class(square)), u(kovra_class_get_name(square))},
            {"kovra_namespace_of_class", u(kovra_namespace_of_class(square)), u(kovra_class_get_namespace(square))},
            {"kovra_image_of_class", u(kovra_image_of_class(square)), u(kovra_class_get_image(square))},
            {"kovra_image_name_of_class", u(kovra_image_name_of_class(square)), u(kovra_class_get_assemblyname(square))},
            {"kovra_base_of_class", u(kovra_base_of_class(square)), u(kovra_class_get_parent(square))},
            {"kovra_enclosing_class", u(kovra_enclosing_class(square)), u(kovra_class_get_declaring_type(square))},
            {"kovra_type_of_class", u(kovra_type_of_class(square)), u(kovra_class_get_type(square))},
            {"kovra_type_attributes_of_class", u(kovra_type_attributes_of_class(square)), u(kovra_class_get_flags(square))},
            {"kovra_instance_size_of_class", u(kovra_instance_size_of_class(square)), u(kovra_class_instance_size(square))},
            {"kovra_element_size_of_class", u(kovra_element_size_of_class(ints)), u(kovra_array_element_size(ints))},
            {"kovra_element_type_of_class", u(kovra_element_type_of_class(shade)), u(kovra_class_enum_basetype(shade))},
            {"kovra_array_slot_size_of_class", u(kovra_array_slot_size_of_class(square)), u(kovra_class_array_element_size(square))},
            {"kovra_array_class_of", u(kovra_array_class_of(g_CoreClasses.int32Class, 1)), u(ints)},
            {"kovra_name_of_field", u(kovra_name_of_field(side)), u(kovra_field_get_name(side))},
            {"kovra_type_of_field", u(kovra_type_of_field(side)), u(kovra_field_get_type(side))},
            {"kovra_declaring_class_of_field", u(kovra_declaring_class_of_field(side)), u(kovra_field_get_parent(side))},
            {"kovra_offset_of_field", u(kovra_offset_of_field(side)), u(kovra_field_get_offset(side))},
            {"kovra_attributes_of_field", u(kovra_attributes_of_field(side)), u(kovra_field_get_flags(side))},
            {"kovra_find_field_by_name", u(kovra_find_field_by_name(square, "side")), u(kovra_class_get_field_from_name(square, "side"))},
            {"kovra_name_of_method", u(kovra_name_of_method(area)), u(kovra_method_get_name(area))},
            {"kovra_declaring_class_of_method", u(kovra_declaring_class_of_method(area)), u(kovra_method_get_class(area))},
            {"kovra_return_type_of_method", u(kovra_return_type_of_method(area)), u(kovra_method_get_return_type(area))},
            {"kovra_parameter_type_of_method", u(kovra_parameter_type_of_method(area, 0)), u(kovra_method_get_param(area, 0))},
            {"kovra_method_flag_instance", u(kovra_method_flag_instance(area)), u(kovra_method_is_instance(area))},
            {"kovra_method_flag_generic_definition", u(kovra_method_flag_generic_definition(area)), u(kovra_method_is_generic(area))},
            {"kovra_method_flag_instantiated", u(kovra_method_flag_instantiated(area)), u(kovra_method_is_inflated(area))},
            {"kovra_current_managed_thread", u(kovra_current_managed_thread()), u(kovra_thread_current())},
        };
        for (const Pair& p : pairs) EXPECT_EQ(p.viaAlias, p.viaName) << p.alias;

        // Iterators, objects and strings, side by side.
        void* a = nullptr;
        void* b = nullptr;
        EXPECT_EQ(kovra_next_method_of_class(square, &a), kovra_class_get_methods(square, &b));
        a = b = nullptr;
        EXPECT_EQ(kovra_next_field_of_class(square, &a), kovra_class_get_fields(square, &b));
        KovraObject* object = kovra_object_new(square);
        EXPECT_EQ(kovra_class_of_object(object), kovra_object_get_class(object));
        EXPECT_EQ(kovra_resolve_virtual_method(object, area), kovra_object_get_virtual_method(object, area));
        int32_t seven = 7;
        KovraObject* boxed = kovra_box_value(g_CoreClasses.int32Class, &seven);
        EXPECT_EQ(boxed->klass, kovra_value_box(g_CoreClasses.int32Class, &seven)->klass);
        EXPECT_EQ(kovra_unbox_value(boxed), kovra_object_unbox(boxed));
        KovraString* text = kovra_string_from_utf8("abc");
        EXPECT_EQ(kovra_length_of_string(text), kovra_string_length(text));
        EXPECT_EQ(kovra_chars_of_string(text), kovra_string_chars(text));
        EXPECT_EQ(kovra_string_length(kovra_string_from_utf8_bytes("abcdef", 4)), kovra_string_length(kovra_string_new_len("abcdef", 4)));
        EXPECT_EQ(kovra_length_of_array(kovra_create_array(g_CoreClasses.int32Class, 3)), kovra_array_length(kovra_array_new(g_CoreClasses.int32Class, 3)));
        uint32_t handle = kovra_handle_create(object, false);
        EXPECT_EQ(kovra_handle_target(handle), kovra_gchandle_get_target(handle));
        kovra_handle_release(handle);
        char* full = kovra_full_name_of_type(square->byvalType);
        char* name = kovra_type_get_name(square->byvalType);
        EXPECT_STREQ(full, name);
        kovra_release_memory(full);
        kovra_free(name);
        KovraObject* e1 = kovra_create_exception_by_name(kovra_get_corlib(), "System", "FormatException", "x");
        KovraObject* e2 = kovra_exception_from_name_msg(kovra_get_corlib(), "System", "FormatException", "x");
        EXPECT_EQ(e1->klass, e2->klass);
        EXPECT_EQ(RaisedBy([&] { kovra_raise_managed_exception(e1); }).type, RaisedBy([&] { kovra_raise_exception(e2); }).type);
        KovraObject* x1 = nullptr;
        KovraObject* x2 = nullptr;
        KovraObject* ticker1 = kovra_object_new(TypeClass(kovra::ids::kType_KovraTests_Ticker));
        kovra_construct_object(ticker1);
        kovra_construct_object_catching(ticker1, &x1);
        kovra_runtime_object_init_exception(ticker1, &x2);
        EXPECT_EQ(x1, x2);
        const KovraMethodInfo* nothing = Class::GetMethodFromName(TypeClass(kovra::ids::kType_KovraTests_Ticker), "Nothing", 0);
        EXPECT_EQ(kovra_invoke_with_object_arguments(nothing, nullptr, nullptr, 0, &x1),
                  kovra_runtime_invoke_convert_args(nothing, nullptr, nullptr, 0, &x2));
        EXPECT_EQ(x1, x2);
        kovra_notify_unhandled_exception(e1);
        kovra_collect_all();
    }
}
