/*
 * Turns a RecordsText into a line in English or Japanese. RecordsSaid asks RecordsWritten for the
 * row's text and replaces its marks with the caller's values, so word order belongs to each
 * language while callers pass one list of values. OutcomeText maps a run's outcome to the text
 * that names it. The table is constant, and nothing else is kept between calls.
 */
#include "hosts/gtk/records_texts.h"

#include <algorithm>
#include <iterator>

namespace {

// A mark's number stands for the same value in both languages: they may place the marks in
// different orders but must agree on the numbers.
struct Texts {
    RecordsText text;
    const char* english;
    const char* japanese;
};

// The same gaps and marks as the options screen's texts.
const Texts TEXTS[] = {
    {RecordsText::Title, "Records   (Up, Down: level; Esc: back to the game)",
     "記録　（↑↓ レベル　Esc ゲームに戻る）"},
    {RecordsText::NoClearYet, "Level {1}   no clear yet", "レベル{1}　まだクリアなし"},
    {RecordsText::Best, "Level {1}   {2}   {3} ticks   clock {4}   {5}   {6}",
     "レベル{1}　{2}　{3}ティック　残り {4}　{5}　{6}"},
    {RecordsText::Run, "{1}   level {2}   {3}   {4} ticks   clock {5}{6}{7}",
     "{1}　レベル{2}　{3}　{4}ティック　残り {5}{6}{7}"},
    {RecordsText::Gap, "   ", "　"},
    {RecordsText::Continued, "continued", "続き"},
    {RecordsText::Live, "live", "ライブ"},
    {RecordsText::NotLive, "not live", "非ライブ"},
    {RecordsText::Unpaced, "unpaced", "速さ指定なし"},
    {RecordsText::Seconds, "{1} s", "{1}秒"},
    {RecordsText::LastRuns, "Last runs", "最近のプレイ"},
    {RecordsText::ActionKey, "{1}: {2}    ", "{1} {2}　"},
    {RecordsText::Watch, "Watch", "再生"},
    {RecordsText::Export, "Export", "書き出し"},
    {RecordsText::Delete, "Delete", "削除"},
    {RecordsText::Submit, "Submit", "送信"},
    {RecordsText::NoBestTo, "Level {1} has no best to {2}",
     "レベル{1}には{2}するベストがありません"},
    {RecordsText::CannotPlay, "cannot play the best: {1}", "ベストを再生できません：{1}"},
    {RecordsText::PathUnknown, "the program's path is unknown", "プログラムの場所がわかりません"},
    {RecordsText::Watching, "Watching the best of level {1} in its own window",
     "レベル{1}のベストを別のウィンドウで再生中"},
    {RecordsText::ExportTitle, "Export the best", "ベストの書き出し"},
    {RecordsText::Cancel, "_Cancel", "キャンセル(_C)"},
    {RecordsText::Save, "_Save", "保存(_S)"},
    {RecordsText::ExportedTo, "Exported to {1}", "{1} に書き出しました"},
    {RecordsText::DeleteAgain, "Press Delete again to delete the best of level {1}",
     "もう一度 Delete でレベル{1}のベストを削除"},
    {RecordsText::Deleted, "Deleted the best of level {1}", "レベル{1}のベストを削除しました"},
    {RecordsText::NoService, "No records service: set records_url in {1}",
     "記録のサービスがありません：{1} に records_url を設定してください"},
    {RecordsText::CannotRead, "cannot read the best of level {1}", "レベル{1}のベストを読めません"},
    {RecordsText::Sending, "Sending the best of level {1} to {2}",
     "レベル{1}のベストを {2} に送信中"},
    {RecordsText::NewBest, "New best for level {1}: {2} ticks", "レベル{1}の新記録：{2}ティック"},
    {RecordsText::Clear, "clear", "クリア"},
    {RecordsText::Crash, "crash", "衝突"},
    {RecordsText::TimeOut, "timeout", "時間切れ"},
    {RecordsText::Reset, "reset", "リセット"},
    {RecordsText::Quit, "quit", "終了"},
    {RecordsText::Unfinished, "unfinished", "途中"},
};

}  // namespace

std::string RecordsWritten(RecordsText text, bool japanese) {
    const auto* row = std::find_if(std::begin(TEXTS), std::end(TEXTS),
                                   [&](const Texts& known) { return known.text == text; });
    // A text without a row comes out empty, and so does the line RecordsSaid makes of it.
    if (row == std::end(TEXTS)) return "";
    return japanese ? row->japanese : row->english;
}

// Copies the text through and swaps each mark for its value: "{1} s" filled with 20.57 gives
// "20.57 s". Marks have one digit. One whose value was not passed, such as {2} with a single
// value, stays as written.
std::string RecordsSaid(RecordsText text, bool japanese, std::initializer_list<std::string> fill) {
    const std::string written = RecordsWritten(text, japanese);
    std::string said;
    // One pass, so that a value holding a mark (a path may) stays as it is.
    for (std::size_t at = 0; at < written.size(); ++at) {
        // The bound keeps the look ahead inside the text. In UTF-8 no byte of a Japanese character
        // equals a brace, so going byte by byte is enough.
        const bool mark = written[at] == '{' && at + 2 < written.size() && written[at + 2] == '}';
        // A character below '0' wraps to a huge number and falls outside the range, as does 0,
        // which stands for no mark.
        const auto number = mark ? static_cast<std::size_t>(written[at + 1] - '0') : 0;
        if (number >= 1 && number <= fill.size()) {
            said += fill.begin()[number - 1];
            // Two here and one from the loop step over the mark's three characters.
            at += 2;
        } else {
            said += written[at];
        }
    }
    return said;
}

RecordsText OutcomeText(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Clear:
            return RecordsText::Clear;
        case RunOutcome::Crash:
            return RecordsText::Crash;
        case RunOutcome::TimeOut:
            return RecordsText::TimeOut;
        case RunOutcome::Reset:
            return RecordsText::Reset;
        case RunOutcome::Quit:
            return RecordsText::Quit;
        case RunOutcome::Unfinished:
            // There is no default, so that a compiler can warn of an outcome added without a case;
            // a value outside the enum still ends as unfinished.
            break;
    }
    return RecordsText::Unfinished;
}
