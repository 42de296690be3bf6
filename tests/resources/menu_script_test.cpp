/*
 * Checks the menu script parser from three sides: the game's two real scripts, a made-up script
 * full of things to pass over, and a table of broken ones. Each parse gets the script's text, a
 * name for error messages and the wanted menu's id, and fills a tree of entries or an error line.
 * The last test covers the separate step that turns a menu text's & marks into underscore
 * mnemonics.
 */
#include "resources/menu_script.h"

#include <gtest/gtest.h>

#include "tests/support/file_text.h"

namespace {

struct ExpectedItem {
    const char* text;
    unsigned command;
};

using ExpectedMenu = std::vector<std::pair<const char*, std::vector<ExpectedItem>>>;

// One language's script file and the menu bar it must give, as popups in order, each with its
// items in order.
struct MenuCase {
    const char* name;
    const char* script;
    ExpectedMenu expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; otherwise it would dump
// the struct's bytes.
void PrintTo(const MenuCase& menu, std::ostream* out) {
    *out << menu.name;
}

class GameMenuTest : public testing::TestWithParam<MenuCase> {};

// Both languages have the same commands in the same places and the same mnemonics, so a
// recording made in one replays in the other.
TEST_P(GameMenuTest, ReadsTheGameMenu) {
    std::vector<MenuEntry> bar;
    std::string error;
    ASSERT_TRUE(ParseMenuScript(FileText(GetParam().script), GetParam().name, 104, &bar, &error))
        << error;
    const ExpectedMenu& expected = GetParam().expected;
    // Fatal, as are the item counts below, because the loops index both sides by the expected
    // sizes.
    ASSERT_EQ(bar.size(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p) {
        EXPECT_TRUE(bar[p].popup);
        EXPECT_EQ(bar[p].text, expected[p].first);
        ASSERT_EQ(bar[p].items.size(), expected[p].second.size()) << bar[p].text;
        for (std::size_t i = 0; i < expected[p].second.size(); ++i) {
            EXPECT_FALSE(bar[p].items[i].popup);
            EXPECT_EQ(bar[p].items[i].text, expected[p].second[i].text);
            EXPECT_EQ(bar[p].items[i].command, expected[p].second[i].command)
                << bar[p].items[i].text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, GameMenuTest,
    testing::Values(
        MenuCase{"japanese",
                 VELKOR2_MENU_SCRIPT,
                 {{" FILE(&f)", {{"リセット(&r)", 40002}, {"終了(&s)", 40001}}},
                  {"難易度(&n)",
                   {{"レベル１(&1)", 40003}, {"レベル２(&2)", 40004}, {"レベル３(&3)", 40005}}}}},
        MenuCase{"english",
                 VELKOR2_ENGLISH_MENU_SCRIPT,
                 {{"&File", {{"&Reset", 40002}, {"Quit (&s)", 40001}}},
                  {"Difficulty (&n)",
                   {{"Level &1", 40003}, {"Level &2", 40004}, {"Level &3", 40005}}}}}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST(MenuScript, SkipsWhatIsNotTheMenuAsked) {
    // Menu 104 stands behind comments, a directive, a bitmap, a string table and menu 103, which
    // the parser must step over. It also uses braces in place of BEGIN and END, an L prefix on a
    // string and a hexadecimal identifier.
    const std::string script =
        "// resources\n"
        "#include \"menu.rc\"\n"
        "101 BITMAP \"101-floor.bmp\"\n"
        "STRINGTABLE\n"
        "BEGIN\n"
        "  1 \"one\"\n"
        "END\n"
        "/* another menu\n   spanning lines */\n"
        "103 MENU { MENUITEM \"Other\", 1 }\n"
        "104 MENU DISCARDABLE\n"
        "{\n"
        "  POPUP \"A&&B \"\"q\"\" x_y\" { MENUITEM L\"Go\", 0x9C41 }\n"
        "}\n";
    std::vector<MenuEntry> bar;
    std::string error;
    ASSERT_TRUE(ParseMenuScript(script, "all.rc", 104, &bar, &error)) << error;
    ASSERT_EQ(bar.size(), 1u);
    // A doubled quote becomes a single one while && stays as written, because resolving & is left
    // to MnemonicLabel.
    EXPECT_EQ(bar[0].text, "A&&B \"q\" x_y");
    ASSERT_EQ(bar[0].items.size(), 1u);
    EXPECT_EQ(bar[0].items[0].text, "Go");
    // 0x9C41 is 40001 in decimal.
    EXPECT_EQ(bar[0].items[0].command, 40001u);
}

struct BrokenCase {
    const char* script;
    const char* error;
};

constexpr BrokenCase kBroken[] = {
    {"103 MENU\nBEGIN\nEND\n", "bad.rc:4: no menu 104"},
    {"104 MENU\nBEGIN\n  POPUP \"File\n  END\nEND\n", "bad.rc:3: string not closed"},
    {"104 MENU\nBEGIN\n  POPUP \"File\"\n  BEGIN\n    MENUITEM \"Quit\", 40001\n",
     "bad.rc:3: BEGIN without END"},
    {"104 MENU\nBEGIN\n  MENUITEM \"Quit\"\nEND\n",
     "bad.rc:3: expected ',' and the item's identifier"},
    {"104 MENU\nBEGIN\n  MENUITEM \"Quit\",\nEND\n",
     "bad.rc:3: expected the item's identifier as a number"},
    {"104 MENU\nBEGIN\n  MENUITEM \"Quit\", 40001, CHECKED\nEND\n",
     "bad.rc:3: menu option CHECKED is not supported"},
    {"104 MENU\nBEGIN\n  MENUITEM SEPARATOR\nEND\n", "bad.rc:3: menu separators are not supported"},
    {"104 MENU\nBEGIN\n  MENUITEM \"Quit\", 70000\nEND\n",
     "bad.rc:3: item identifier out of range"},
    {"104 MENU\nBEGIN\n  MENUITEM \"\xff\", 1\nEND\n", "bad.rc:3: string is not valid UTF-8"},
    {"104 MENU\nBEGIN\n  ITEM \"Quit\", 1\nEND\n", "bad.rc:3: expected POPUP or MENUITEM"},
    {"104 MENU\nBEGIN\nEND\n104 MENU\nBEGIN\nEND\n", "bad.rc:4: menu 104 is defined twice"},
    {"104 MENU\n  MENUITEM \"Quit\", 1\n", "bad.rc:1: expected BEGIN"},
    {"104 MENU\nBEGIN\n  MENUITEM \"Quit\", 12x\nEND\n", "bad.rc:3: malformed number"},
    {"LANGUAGE 0x11\n104 MENU\nBEGIN\nEND\n", "bad.rc:1: LANGUAGE needs two numbers"},
    {"104 MENU\nBEGIN\n  MENUITEM \"Q\" ; 1\nEND\n", "bad.rc:3: unexpected character ';'"},
};

TEST(MenuScript, RefusesBrokenScriptsWithTheLine) {
    for (const BrokenCase& broken : kBroken) {
        // Filled beforehand, so a parser that cleared or extended the output before failing would
        // be noticed.
        std::vector<MenuEntry> bar = {MenuEntry{"kept", 0, {}, false}};
        std::string error;
        EXPECT_FALSE(ParseMenuScript(broken.script, "bad.rc", 104, &bar, &error)) << broken.script;
        EXPECT_EQ(error, broken.error) << broken.script;
        ASSERT_EQ(bar.size(), 1u) << "a failed parse leaves the output alone";
    }
}

// A single & becomes _, && becomes a plain &, and a real underscore is doubled so it is not taken
// for a mnemonic mark. An & at the very end still gives its underscore.
TEST(MenuScript, MnemonicLabels) {
    EXPECT_EQ(MnemonicLabel(" FILE(&f)"), " FILE(_f)");
    EXPECT_EQ(MnemonicLabel("レベル１(&1)"), "レベル１(_1)");
    EXPECT_EQ(MnemonicLabel("R&&D"), "R&D");
    EXPECT_EQ(MnemonicLabel("snake_case"), "snake__case");
    EXPECT_EQ(MnemonicLabel("trailing&"), "trailing_");
}

}  // namespace
