/*
 * Tests how personality and ini files are found, listed and read: the personalities folder becomes
 * the choice list, names and paths are filtered before opening, nested includes stop, and long or
 * CRLF lines are split or trimmed. Each test gets a scratch folder with a fresh "personalities"
 * subfolder, made before the base set-up runs. Options are changed through the helpers below,
 * which return what the change printed so it can be compared exactly.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "frontend/personality.h"
#include "tests/frontend/front_support.h"

namespace {

class PersonalityTest : public FrontEndTest {
protected:
    ScratchDir dir;
    void SetUp() override {
        std::filesystem::create_directory(dir.path / "personalities");
        FrontEndTest::SetUp();
    }
    // Writes personalities/<name>.ini, so callers give the bare personality name.
    void personality_file(const std::string& name, const std::string& text) const {
        write_file(dir.path / "personalities" / (name + ".ini"), text);
    }
};

// Returns only what the change printed; the option effects are checked afterwards through
// option_value.
std::string set_personality(const char* name) {
    return capture_stdout([name] { set_option_value(OPTION_PERSONALITY, name); });
}

std::string set_inifile(const std::string& path) {
    return capture_stdout([&path] { set_option_value(OPTION_INIFILEPATH, path.c_str()); });
}

// The list is "var main" followed by each accepted name without ".ini", sorted by bytes, so "Beta"
// comes before "attack". Names with a space, tab, leading dot or upper-case suffix are left out,
// as are folders, "default.ini" and "mydefault.ini"; the last two are reported as illegal.
TEST_F(PersonalityTest, ListingOffersPlainIniFilesInByteOrder) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> folders;
        const char* list;
        const char* printed;
    };
    const Case cases[] = {
        {{"attack.ini", "mydefault.ini", "a b.ini"}, {"sub.ini"}, "var main var attack",
         "Illegal Personality Name: mydefault.ini\n"},
        {{"zeta.ini", "Beta.ini", "attack.ini", "ATTACK.INI", ".hidden.ini", ".ini", "notes.txt", "tab\t.ini",
          "default.ini"},
         {},
         "var main var Beta var attack var zeta",
         "Illegal Personality Name: default.ini\n"},
        {{}, {}, "var main", ""},
    };
    for (const Case& c : cases) {
        // The folder is rebuilt for each case so earlier files cannot leak into the next listing.
        std::filesystem::remove_all(dir.path / "personalities");
        std::filesystem::create_directory(dir.path / "personalities");
        for (const std::string& f : c.files) write_file(dir.path / "personalities" / f, "");
        for (const std::string& d : c.folders) std::filesystem::create_directory(dir.path / "personalities" / d);
        EXPECT_EQ(capture_stdout(list_personalities), c.printed);
        EXPECT_EQ(personality_list, c.list);
    }
    // With no folder at all, nothing is printed and only "main" is offered.
    std::filesystem::remove_all(dir.path / "personalities");
    EXPECT_EQ(capture_stdout(list_personalities), "");
    EXPECT_EQ(personality_list, "var main");
}

TEST_F(PersonalityTest, ChoiceListLeavesOutNamesThatDoNotFit) {
    // Twenty 200-character names and one short one. "var main" is 8 characters and each " var "
    // entry adds 205, so nine entries reach 1853. A tenth would make 2058, over the 2047 bound, so
    // it is skipped, while " var z" brings the total to 1859.
    for (char c = 'a'; c < 'a' + 20; c++) personality_file(std::string(200, c), "");
    personality_file("z", "");
    capture_stdout(list_personalities);
    EXPECT_LE(personality_list.size(), 2047u);
    // Nine long names fit after "var main"; the short one still finds room.
    std::string expected = "var main";
    for (char c = 'a'; c < 'a' + 9; c++) expected += " var " + std::string(200, c);
    expected += " var z";
    EXPECT_EQ(personality_list, expected);
    // Registering the options copies the built list into the choices of the Personality option.
    capture_stdout(register_options);
    EXPECT_EQ(option_table[OPTION_PERSONALITY].choices, expected);
}

TEST_F(PersonalityTest, PersonalitiesStackAndMainRestoresTheDefaults) {
    personality_file("attack", "setoption name Aggression value 150\n");
    personality_file("careful", "setoption name Caution value 80\n");
    EXPECT_EQ(set_personality("attack"), "info string Loading ini file 'personalities/attack.ini'\n");
    EXPECT_EQ(option_value(OPTION_AGGRESSION), 150);
    // Loading a second personality does not reset the first one's values, so Aggression stays 150.
    set_personality("careful");
    EXPECT_EQ(option_value(OPTION_CAUTION), 80);
    EXPECT_EQ(option_value(OPTION_AGGRESSION), 150);
    // "main" reads no file and prints nothing; it puts both options back to 100.
    EXPECT_EQ(set_personality("main"), "");
    EXPECT_EQ(option_value(OPTION_CAUTION), 100);
    EXPECT_EQ(option_value(OPTION_AGGRESSION), 100);
    // "main" again is no change, so a value set by hand stays.
    capture_stdout([] { parse_setoption("setoption name Aggression value 170"); });
    set_personality("main");
    EXPECT_EQ(option_value(OPTION_AGGRESSION), 170);
}

TEST_F(PersonalityTest, OnlyPlainNamesAreOpened) {
    // Each of these files would set Aggression if it were read.
    write_file(dir.path / "x.ini", "setoption name Aggression value 150\n");
    std::filesystem::create_directory(dir.path / "personalities" / "sub");
    write_file(dir.path / "personalities" / "sub" / "x.ini", "setoption name Aggression value 150\n");
    personality_file(".hidden", "setoption name Aggression value 150\n");
    // Missing files, path separators of either kind, a leading dot and the empty name are all
    // refused with the same message.
    const char* const names[] = {"nosuch", "../x", "sub/x", "sub\\x", ".hidden", ".", "..", ""};
    for (const char* name : names) {
        EXPECT_EQ(set_personality(name), "Cannot open personalities/" + std::string(name) + ".ini\n") << name;
        EXPECT_EQ(option_value(OPTION_AGGRESSION), 100) << name;
        // Resets Aggression so each name is checked from the default 100.
        set_personality("main");
    }
    // Not offered in the list, but a plain name all the same.
    personality_file("a b", "setoption name Aggression value 150\n");
    EXPECT_EQ(set_personality("a b"), "info string Loading ini file 'personalities/a b.ini'\n");
    EXPECT_EQ(option_value(OPTION_AGGRESSION), 150);
}

TEST_F(PersonalityTest, OnlyRegularFilesOfBoundedPathsAreRead) {
    write_file(dir.path / "ok.ini", "setoption name Aggression value 150\n");
    std::string fits, too_long;
    while (fits.size() + 2 + 6 <= 1023) fits += "./";
    fits += "ok.ini";
    too_long = "./" + fits;
    ASSERT_EQ(fits.size(), 1022u);
    ASSERT_EQ(too_long.size(), 1024u);
    EXPECT_EQ(set_inifile(too_long), "Cannot open " + too_long + "\n");
    EXPECT_EQ(option_value(OPTION_AGGRESSION), 100);

    // A pipe, a folder, a device and a missing file are each refused with the same message as a
    // missing file.
    ASSERT_EQ(mkfifo((dir.path / "pipe.ini").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path / "folder.ini");
    for (const char* path : {"pipe.ini", "folder.ini", "/dev/zero", "nosuch.ini"})
        EXPECT_EQ(set_inifile(path), std::string("Cannot open ") + path + "\n");

    EXPECT_EQ(set_inifile(fits), "info string Loading ini file '" + fits + "'\n");
    EXPECT_EQ(option_value(OPTION_AGGRESSION), 150);
}

TEST_F(PersonalityTest, NestedIniFilesStopAtThemselvesAndAtTheDepthBound) {
    write_file(dir.path / "self.ini",
               "setoption name Inifilepath value ./self.ini\nsetoption name Aggression value 150\n");
    // The self-include is reported and skipped, but the lines after it are still read, so
    // Aggression becomes 150.
    EXPECT_EQ(set_inifile("self.ini"),
              "info string Loading ini file 'self.ini'\n"
              "info string ERROR: Ini file includes itself: ./self.ini\n");
    EXPECT_EQ(option_value(OPTION_AGGRESSION), 150);  // the reading went on

    personality_file("p", "setoption name Personality value q\n");
    // p loads q, q tries p again. The cycle is caught across personality files, and q's own
    // setting still applies.
    personality_file("q", "setoption name Personality value p\nsetoption name Caution value 90\n");
    EXPECT_EQ(set_personality("p"),
              "info string Loading ini file 'personalities/p.ini'\n"
              "info string Loading ini file 'personalities/q.ini'\n"
              "info string ERROR: Ini file includes itself: personalities/p.ini\n");
    EXPECT_EQ(option_value(OPTION_CAUTION), 90);

    auto chain_file = [](int i) {
        std::string name = "c";
        name += std::to_string(i);
        name += ".ini";
        return name;
    };
    std::string expected;
    // Ten files each include the next. Eight are loaded, and the ninth is refused as too deeply
    // nested.
    for (int i = 1; i <= 10; i++) {
        std::string name = chain_file(i);
        write_file(dir.path / name, "setoption name Inifilepath value " + chain_file(i + 1) + "\n");
        if (i <= 8) expected += "info string Loading ini file '" + name + "'\n";
    }
    expected += "info string ERROR: Ini files nested too deeply: c9.ini\n";
    EXPECT_EQ(set_inifile("c1.ini"), expected);
}

TEST_F(PersonalityTest, CrlfDefaultIniSetsValuesWithoutTheCarriageReturn) {
    // The default.ini in the working folder is read when the defaults are applied. A CRLF line
    // ending must not end up in the book path or the value.
    write_file(dir.path / "default.ini",
               "setoption name OwnBookPath value other.obk\r\nsetoption name Aggression value 150\r\n");
    std::string out = capture_stdout([] {
        register_options();
        apply_option_defaults(GROUP_PERSONALITY);
        apply_option_defaults(GROUP_HIDDEN);
        apply_option_defaults(GROUP_UCI);
    });
    EXPECT_EQ(out, "info string Loading ini file 'default.ini'\n"
                   "Cannot open other.obk, a small internal book will be used instead!\n");
    EXPECT_EQ(option_text(OPTION_OWN_BOOK_PATH), "other.obk");
    EXPECT_EQ(option_value(OPTION_AGGRESSION), 150);
}

TEST_F(PersonalityTest, LinesReachTheOptionParserInPiecesOf255) {
    // The prefix is 33 characters and the value 267, so the line is 300 long. The first 255
    // characters carry 222 value characters to OwnBookPath. The other 45 arrive as a line of their
    // own and are rejected as an unknown option, as is the blank line.
    const std::string prefix = "setoption name OwnBookPath value ";
    const std::string value(300 - prefix.size(), 'x');
    const std::string first_value = value.substr(0, 255 - prefix.size());
    const std::string rest = value.substr(first_value.size());
    // A carriage return inside a line is kept; a blank line is handed on as well.
    write_file(dir.path / "long.ini", prefix + value + "\n\nsetoption name NalimovPath value a\rb\r\n");
    EXPECT_EQ(set_inifile("long.ini"),
              "info string Loading ini file 'long.ini'\nCannot open " + first_value +
                  ", a small internal book will be used instead!\n" + unknown_option(rest) + unknown_option(""));
    EXPECT_EQ(option_text(OPTION_OWN_BOOK_PATH), first_value);
    // Only the line's final CR is stripped; the one inside the value stays.
    EXPECT_EQ(option_text(OPTION_NALIMOV_PATH), "a\rb");
}

}  // namespace
