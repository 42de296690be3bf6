// Outputs that would land on the replay or on each other are refused by name and by identity;
// temporary names fit the folder's longest name; quoted text is printable.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "cli/output_file.h"
#include "cli/output_paths.h"
#include "cli/printable_text.h"
#include "cli/temporary_name.h"
#include "tests/support/scratch_folder.h"

namespace {

TEST(OutputPaths, AnOutputOnTheReplayOrOnAnotherOutputIsRefused) {
    const ScratchFolder scratch("paths");
    const std::string at = scratch.path + "/";
    std::ofstream(at + "r.replay") << "velkor2-replay 1\n";
    std::ofstream(at + "old.jsonl") << "{}\n";
    // The target is relative, so it resolves from the link's own folder and not from the working
    // directory.
    ASSERT_EQ(symlink("r.replay", (at + "symbolic.replay").c_str()), 0);
    // A hard link has no target to resolve. Only the identity of the file, its device and inode,
    // shows that both names mean the same data.
    ASSERT_EQ(link((at + "r.replay").c_str(), (at + "hard.replay").c_str()), 0);
    ASSERT_EQ(link((at + "old.jsonl").c_str(), (at + "hard.jsonl").c_str()), 0);
    ASSERT_EQ(mkdir((at + "shots").c_str(), 0755), 0);
    ASSERT_EQ(symlink("shots", (at + "pictures").c_str()), 0);

    struct Case {
        std::string replay, trace, record, shots;
        std::string error;  // "" when the outputs lie apart
    };
    const std::string r = at + "r.replay";
    // The rows go from plain name equality to links. In the pictures/x.jsonl row neither output
    // exists yet, so there is no file identity to compare, and only the folder behind the symbolic
    // link shows the clash. The same goes for pictures/shot-0007.png, which would collide with a
    // shot not yet written. The messages quote paths as they were given, never as resolved.
    const Case cases[] = {
        {r, at + "t.jsonl", at + "new.replay", at + "shots", ""},
        {r, r, "", "", "--trace " + r + " would overwrite the replay " + r + " being read"},
        {r, at + "symbolic.replay", "", "",
         "--trace " + at + "symbolic.replay would overwrite the replay " + r + " being read"},
        {r, "", at + "hard.replay", "",
         "--record " + at + "hard.replay would overwrite the replay " + r + " being read"},
        {at + "hard.replay", "", at + "symbolic.replay", "",
         "--record " + at + "symbolic.replay would overwrite the replay " + at +
             "hard.replay being read"},
        {r, at + "old.jsonl", at + "hard.jsonl", "",
         "--trace and --record name the same file " + at + "old.jsonl (" + at + "hard.jsonl)"},
        {r, at + "shots/x.jsonl", at + "pictures/x.jsonl", "",
         "--trace and --record name the same file " + at + "shots/x.jsonl (" + at +
             "pictures/x.jsonl)"},
        {r, "", at + "pictures/shot-0007.png", at + "shots",
         "--record " + at + "pictures/shot-0007.png is where a shot of --shots " + at +
             "shots goes"},
        {at + "shots/shot-0001.png", "", "", at + "pictures",
         "--replay " + at + "shots/shot-0001.png is where a shot of --shots " + at +
             "pictures goes"},
    };
    // An empty c.error also stands for the expected return value. The error string is fresh for
    // each row, so an accepted row must leave it untouched.
    for (const Case& c : cases) {
        CommandLine command_line;
        command_line.replay_path = c.replay;
        command_line.trace_path = c.trace;
        command_line.record_path = c.record;
        command_line.shots_folder = c.shots;
        std::string error;
        EXPECT_EQ(CheckOutputsApart(command_line, &error), c.error.empty()) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(OutputPaths, StandardOutputSentToTheReplayIsTheReplay) {
    const ScratchFolder scratch("paths");
    const std::string replay = scratch.path + "/r.replay";
    std::ofstream(replay) << "velkor2-replay 1\n";
    CommandLine command_line;
    command_line.replay_path = replay;
    // Not from the literal itself: GCC 12 at -O3 reports a false overlap (-Wrestrict) in that.
    command_line.trace_path = std::string("-");
    // The descriptor is duplicated first because dup2 below closes the original standard output,
    // and this copy is the only way back to it.
    const int saved = dup(STDOUT_FILENO);
    // Opened without O_TRUNC, so the replay keeps its content, and with O_APPEND, so stray output
    // during the redirection would go after it.
    const int appended = open(replay.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(appended, 0);
    dup2(appended, STDOUT_FILENO);
    std::string error;
    const bool apart = CheckOutputsApart(command_line, &error);
    // Standard output is restored before the expectations run. Otherwise a failure message would
    // be written into the replay instead of reaching the terminal.
    dup2(saved, STDOUT_FILENO);
    close(appended);
    close(saved);
    EXPECT_FALSE(apart);
    EXPECT_EQ(error, "--trace - would overwrite the replay " + replay + " being read");
}

TEST(TemporaryName, FitsTheFolderAndCompletesUnderAnyNameItAccepts) {
    const ScratchFolder scratch("temporary");
    EXPECT_EQ(TemporaryPattern("a/b/trace.jsonl", ".partial-"), "a/b/trace.jsonl.partial-XXXXXX");
    EXPECT_EQ(TemporaryPattern("trace", ".tmp-"), "trace.tmp-XXXXXX");
    // Cut at a character boundary: an e with an acute accent is two bytes.
    const std::string accented = std::string(239, 'a') + "\xC3\xA9" + "z";
    // The suffix ".partial-XXXXXX" takes 15 bytes, which leaves 240 of a 255-byte limit for the
    // name. Byte 240 is the first half of the accented letter, so the cut moves back to 239 and
    // the temporary name is 254 bytes long.
    EXPECT_EQ(TemporaryPattern(scratch.path + "/" + accented, ".partial-"),
              scratch.path + "/" + std::string(239, 'a') + ".partial-XXXXXX");
    // With a limit of 255 bytes, a name of 240 plus the 15-byte suffix just fits, 241 is the first
    // that must be cut, and 255 is the longest the folder accepts. Finish must still produce the
    // full name, however short the temporary one was.
    for (std::size_t length : {240u, 241u, 250u, 255u}) {
        const std::string path = scratch.path + "/" + std::string(length, 'n');
        OutputFile file;
        std::string error;
        ASSERT_TRUE(file.Open(path, "trace", &error)) << length << ": " << error;
        ASSERT_TRUE(file.Write("line\n"));
        ASSERT_TRUE(file.Finish(&error)) << error;
        EXPECT_EQ(access(path.c_str(), F_OK), 0) << length;
    }
}

TEST(PrintableText, EscapesEveryControlAndStrayByteAndNothingElse) {
    // The fourth row marks the edge of the two-byte controls: U+0080 to U+009F are escaped byte by
    // byte, while U+00A0 right after them stays. In the sixth row FF can never occur in UTF-8, C3
    // lacks its continuation byte, and ED A0 80 would encode a surrogate, so their bytes are
    // escaped and the "(" is kept. The last row passes a length of 4, since a string built from
    // the literal alone would end before the NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"plain name.replay", "plain name.replay"},
        {"two\nlines\r", "two\\x0Alines\\x0D"},
        {"\x1B[31m\x7F", "\\x1B[31m\\x7F"},
        {"\xC2\x80\xC2\x9B\xC2\x9F\xC2\xA0", "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F\xC2\xA0"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB2", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB2"},
        {"\xFF\xC3(\xED\xA0\x80", "\\xFF\\xC3(\\xED\\xA0\\x80"},
        {std::string("nul\0", 4), "nul\\x00"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(PrintableText(text), shown);
}

TEST(MessageText, AHugePieceIsCutInTheMiddleAndTheReasonStillShows) {
    const std::string reason = ": File name too long";
    const std::string long_name = std::string(100000, 'n') + "\x1B" + std::string(1000, 'e');
    // A lone E2 byte grows to four characters when escaped, so the third case is 4523 bytes as
    // text but 9023 as shown. A limit applied to the raw text would therefore not bound the
    // message. The euro sign between the stray bytes is one valid character that must not be
    // split.
    const std::string euros = std::string(3000, 'x') + std::string(1000, '\xE2') + "\xE2\x82\xAC";
    const std::pair<const char*, std::string> cases[] = {
        {"a short message", "cannot create trace t.jsonl" + reason},
        {"a name of 100 kB with a control in it", "cannot create trace " + long_name + reason},
        {"stray bytes and characters at the cut", euros + std::string(500, '\xE2') + reason},
    };
    for (const auto& [what, text] : cases) {
        const std::string shown = MessageText(text);
        EXPECT_LE(shown.size(), MESSAGE_LIMIT) << what;
        EXPECT_TRUE(shown.ends_with(reason)) << what;
        EXPECT_EQ(shown.substr(0, 10), PrintableText(text).substr(0, 10)) << what;
        // Escapes already in the shown text are plain ASCII and pass through a second time
        // unchanged. Half of a multi-byte character would be escaped now, and the two strings
        // would differ.
        EXPECT_EQ(PrintableText(shown), shown) << what << ": cut inside a character";
        // Equality also needs a text without bytes to escape, so a new short case containing a
        // control would fail here.
        if (text.size() <= MESSAGE_LIMIT) {
            EXPECT_EQ(shown, text) << what;
        }
    }
}

}  // namespace
