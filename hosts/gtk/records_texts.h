// What the records screen and the new-best note say, in English or Japanese as the menu is:
// one table of texts.
#pragma once

#include <initializer_list>
#include <string>

#include "records/run_result.h"

enum class RecordsText {
    Title,
    NoClearYet,
    Best,
    Run,
    Gap,
    Continued,
    Live,
    NotLive,
    Unpaced,
    Seconds,
    LastRuns,
    ActionKey,
    Watch,
    Export,
    Delete,
    Submit,
    NoBestTo,
    CannotPlay,
    PathUnknown,
    Watching,
    ExportTitle,
    Cancel,
    Save,
    ExportedTo,
    DeleteAgain,
    Deleted,
    NoService,
    CannotRead,
    Sending,
    NewBest,
    Clear,
    Crash,
    TimeOut,
    Reset,
    Quit,
    Unfinished,  // the last: the tests go through them all
};

// The text in the language, {1}, {2} and on filled from `fill` in turn.
std::string RecordsSaid(RecordsText text, bool japanese,
                        std::initializer_list<std::string> fill = {});
// Both languages' texts as written, unfilled; empty for a text the table lacks.
std::string RecordsWritten(RecordsText text, bool japanese);
RecordsText OutcomeText(RunOutcome outcome);
