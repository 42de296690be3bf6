// The journal's rules of delivery, read off the recording it keeps: every event it hands out
// is recorded, in order, with the tick it entered at.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "replay/input_journal.h"

namespace {

class InputJournalTest : public testing::Test {
  protected:
    // A replay of `lines` (after the header); `handover` as the host gives it.
    void Play(const std::string& lines, std::function<void()> handover = {}) {
        std::string error;
        ASSERT_TRUE(ParseReplay("velkor2-replay 1\n" + lines, "test.replay", &replay_, &error))
            << error;
        journal_.emplace(
            replay_, &recorder_, [] { return std::int64_t{0}; }, std::move(handover));
    }

    // A poll at loop tick T: everything it takes, as the queue would.
    int Poll(std::int64_t loop_ticks) {
        journal_->BeginPoll(loop_ticks);
        int taken = 0;
        InputEvent event;
        while (journal_->NextDue(loop_ticks, &event))
            ++taken;
        return taken;
    }

    bool Wait(std::int64_t loop_ticks) {
        InputEvent event;
        return journal_->TakeForWait(loop_ticks, &event);
    }

    // The events recorded, without the notes of when live input came.
    std::string Recorded() const {
        std::string events;
        std::istringstream text(recorder_.Text());
        std::string line;
        std::getline(text, line);
        while (std::getline(text, line))
            if (!line.starts_with('#')) events += line + '\n';
        return events;
    }

    Replay replay_;
    Recorder recorder_{nullptr};
    std::optional<InputJournal> journal_;
};

TEST_F(InputJournalTest, LiveInputEntersAfterTheReplaysEventsAtTheFirstPollOfATick) {
    Play("0 keydown 0x0D\n0 keyup 0x0D\n");
    journal_->AddLive({InputKind::Command, 40002});  // held while the replay plays
    EXPECT_EQ(Poll(0), 3);
    journal_->AddLive({InputKind::KeyDown, 37});
    EXPECT_EQ(Poll(0), 0);  // a second poll of the tick leaves it held
    EXPECT_EQ(Poll(1), 1);
    EXPECT_EQ(Recorded(), "0 keydown 13\n0 keyup 13\n0 command 40002\n1 keydown 37\n");
}

TEST_F(InputJournalTest, AWaitTakesOneEventWhateverItsTickRecordedATickOn) {
    Play("0 activate 0\n9 command 40004\n20 activate 1\n");
    EXPECT_EQ(Poll(0), 1);
    EXPECT_TRUE(Wait(0));
    EXPECT_EQ(Poll(0), 0);
    EXPECT_TRUE(Wait(0));
    journal_->AddLive({InputKind::Close, 0});
    EXPECT_TRUE(Wait(0));
    EXPECT_FALSE(Wait(0));
    EXPECT_EQ(Recorded(), "0 activate 0\n1 command 40004\n1 activate 1\n1 close\n");
}

TEST_F(InputJournalTest, FocusThatComesBackBeforeTheGameHeardOfItChangesNothing) {
    Play("");
    journal_->ReportFocus(false);
    journal_->ReportFocus(true);
    EXPECT_FALSE(journal_->HasHeld());
    journal_->ReportFocus(false);
    journal_->AddLive({InputKind::KeyUp, 37});
    journal_->ReportFocus(true);
    journal_->ReportFocus(false);
    EXPECT_EQ(Poll(0), 2);
    EXPECT_FALSE(journal_->ReportedActive());
    journal_->ReportFocus(true);
    journal_->AddExpose();
    journal_->AddExpose();  // one stands for any number
    EXPECT_EQ(Poll(1), 2);
    EXPECT_EQ(Recorded(), "0 keyup 37\n0 activate 0\n1 activate 1\n1 expose\n");
}

TEST_F(InputJournalTest, AfterTheReplayTheHostsFocusEntersAtTheSamePoll) {
    // The replay leaves the game inactive; the host has the focus.
    Play("0 activate 0\n", [this] { journal_->ReportFocus(true); });
    journal_->ReportFocus(false);  // ignored while the replay plays
    EXPECT_EQ(Poll(0), 2);
    EXPECT_TRUE(journal_->ReportedActive());
    EXPECT_EQ(Recorded(), "0 activate 0\n0 activate 1\n");
}

TEST_F(InputJournalTest, WhatAPollHadDueWhenTheWindowWentIsStillRecorded) {
    Play("0 close\n0 keydown 0x25\n4 keyup 0x25\n");
    journal_->AddLive({InputKind::Command, 40001});
    journal_->BeginPoll(0);
    InputEvent event;
    ASSERT_TRUE(journal_->NextDue(0, &event));
    EXPECT_EQ(event.kind, InputKind::Close);
    journal_->WindowGone();
    EXPECT_FALSE(journal_->HasHeld());
    EXPECT_EQ(Recorded(), "0 close\n0 keydown 37\n0 command 40001\n");
}

TEST_F(InputJournalTest, TheHostsCloseComesAheadOfWhatIsDueOnceAndUnrecorded) {
    Play("0 keydown 0x25\n");
    journal_->AddLive({InputKind::Command, 40001});
    journal_->CloseNow();
    journal_->BeginPoll(0);
    InputEvent event;
    ASSERT_TRUE(journal_->NextDue(0, &event));
    EXPECT_EQ(event.kind, InputKind::Close);
    // The rest is still due at this poll.
    EXPECT_TRUE(journal_->NextDue(0, &event));
    EXPECT_TRUE(journal_->NextDue(0, &event));
    EXPECT_FALSE(journal_->NextDue(0, &event));
    journal_->CloseNow();
    EXPECT_TRUE(journal_->HasHeld());  // a wait takes it, whatever the replay
    ASSERT_TRUE(journal_->TakeForWait(0, &event));
    EXPECT_EQ(event.kind, InputKind::Close);
    journal_->CloseNow();
    journal_->WindowGone();  // no window left to close
    EXPECT_FALSE(Wait(0));
    EXPECT_EQ(Recorded(), "0 keydown 37\n0 command 40001\n");
}

}  // namespace
