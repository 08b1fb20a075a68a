#include <string.h>

int kovra_test_native_answer(void) { return 42; }

// Bytes of a UTF-8 text; -1 for null.
int kovra_test_native_length(const char* text) { return text ? (int)strlen(text) : -1; }

// Bytes of every text, 100 for a null entry; -1 when the entry after the last is not null, -2 for a null array.
int kovra_test_native_total_length(const char* const* texts, int count)
{
    if (!texts) return -2;
    if (texts[count]) return -1;
    int total = 0;
    for (int i = 0; i < count; ++i) total += texts[i] ? (int)strlen(texts[i]) : 100;
    return total;
}

struct kovra_test_label
{
    int count;
    const char* text;
};

// The count plus the text's UTF-8 bytes (-1 for a null text).
int kovra_test_native_label_total(struct kovra_test_label label) { return label.count + kovra_test_native_length(label.text); }

// Adds the text's bytes to the count in place; returns the new count.
int kovra_test_native_label_measure(struct kovra_test_label* label)
{
    label->count += kovra_test_native_length(label->text);
    return label->count;
}

// Upper-cases an ASCII text in place; its byte count, -1 for null.
int kovra_test_native_upper(char* text)
{
    if (!text) return -1;
    for (char* c = text; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
    return (int)strlen(text);
}
