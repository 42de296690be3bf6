// The records screen's texts: each in both languages, saying the same things.
#include "hosts/gtk/records_texts.h"

#include <set>

#include <gtest/gtest.h>

namespace {

// Collects the places for values, three characters from each brace: "level {1}" gives "{1}". The
// multiset lets the languages order their places differently but not use one more often than the
// other. A mark of two digits would be cut short.
std::multiset<std::string> Marks(const std::string& text) {
    std::multiset<std::string> marks;
    for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1))
        marks.insert(text.substr(at, 3));
    return marks;
}

TEST(RecordsTexts, EachIsWrittenInBothLanguagesWithTheSameValues) {
    // Walks the enumerators by number, so Unfinished has to stay the last one for the loop to
    // reach them all.
    for (int number = 0; number <= static_cast<int>(RecordsText::Unfinished); ++number) {
        const auto text = static_cast<RecordsText>(number);
        const std::string english = RecordsWritten(text, false);
        const std::string japanese = RecordsWritten(text, true);
        EXPECT_FALSE(english.empty()) << "text " << number << " has no English";
        EXPECT_FALSE(japanese.empty()) << "text " << number << " has no Japanese";
        EXPECT_EQ(Marks(english), Marks(japanese)) << english << " / " << japanese;
    }
}

TEST(RecordsTexts, ValuesFillTheirOwnPlacesAndStayAsGiven) {
    // The second value itself contains {1}, which must not be filled with "2": text put in is not
    // searched for marks again.
    EXPECT_EQ(RecordsSaid(RecordsText::Sending, false, {"2", "http://x/{1}"}),
              "Sending the best of level 2 to http://x/{1}");
    EXPECT_EQ(RecordsSaid(RecordsText::Sending, true, {"2", "http://x/"}),
              "レベル2のベストを http://x/ に送信中");
    EXPECT_EQ(RecordsSaid(RecordsText::ExportedTo, true, {"/tmp/a.replay"}),
              "/tmp/a.replay に書き出しました");
    // A value not given leaves its mark, so that a slip shows.
    EXPECT_EQ(RecordsSaid(RecordsText::Deleted, false), "Deleted the best of level {1}");
}

}  // namespace
