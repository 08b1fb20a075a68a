/*
 * Pins down path splitting, path joining and wildcard matching as pure text operations, with
 * tables of inputs and results. Nothing touches the file system, so odd paths are split and joined
 * exactly as written.
 */
#include <gtest/gtest.h>

#include "libkovra/utils/PathUtils.h"

using namespace kovra::utils;

TEST(Paths, ParentAndLastComponent)
{
    struct Case
    {
        std::string path, parent, last;
    };
    // The split is at the last slash: "//x" keeps "/" as parent, and a trailing slash leaves an
    // empty last component. Without a slash the parent is ".", except that empty input gives an
    // empty parent and "." as last component.
    const Case cases[] = {
        {"", "", "."},
        {"file", ".", "file"},
        {"/file", "/", "file"},
        {"a/b/", "a/b", ""},
        {"a/b/c.txt", "a/b", "c.txt"},
        {"/", "/", ""},
        {"//x", "/", "x"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PathParent(c.path), c.parent) << c.path;
        EXPECT_EQ(PathLastComponent(c.path), c.last) << c.path;
    }
}

TEST(Paths, JoinAlwaysInsertsSeparator)
{
    EXPECT_EQ(PathJoin("a", "b"), "a/b");
    EXPECT_EQ(PathJoin("a/", "b"), "a//b");
    EXPECT_EQ(PathJoin("", "b"), "/b");
}

TEST(Wildcards, Match)
{
    struct Case
    {
        std::string name, pattern;
        bool match;
    };
    // The pattern must cover the whole name, with case respected: '*' takes zero or more
    // characters, '?' exactly one.
    const Case cases[] = {
        {"abc", "a*", true},
        {"abc", "a?c", true},
        {"abc", "a?", false},
        {"", "*", true},
        {"", "?", false},
        {"", "", true},
        {"a", "", false},
        {"abc", "*c", true},
        {"abc", "*b", false},
        {"abc", "a*b*c", true},
        {"ac", "a*b*c", false},
        {"abc", "ABC", false},
        {"x.txt", "*.txt", true},
        {"x.txt.bak", "*.txt", false},
        {"aXbXc", "a*X*c", true},
        {"abc", "abc*", true},
        {"abc", "abcd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(Wildcards, CollapseStars)
{
    EXPECT_EQ(CollapseWildcardStars("a**b"), "a*b");
    EXPECT_EQ(CollapseWildcardStars("***"), "*");
    EXPECT_EQ(CollapseWildcardStars("*a*b*"), "*a*b*");
    EXPECT_EQ(CollapseWildcardStars("?**?"), "?*?");
    EXPECT_EQ(CollapseWildcardStars(""), "");
}
