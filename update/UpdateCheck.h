#pragma once
// "Check Online for Update": asks the maker's server for the newest version number, tells the
// user the outcome and offers the download page when a newer version exists.

#include "update/UpdateUi.h"

namespace tarvo::platform {
struct HttpReply;
}

namespace tarvo::update {

// Outcomes. Each is also shown to the user; callers may ignore them.
static constexpr int kResultShown = 0;             // up to date, or a newer version offered
static constexpr int kResultNoReply = -1;          // no complete reply from the server
static constexpr int kResultProcessingFailed = -2; // building the texts failed (out of memory)
static constexpr int kResultNotAVersion = -3;      // the reply was not a version number

// UI thread. Blocks until the server has answered or the time-outs of CurrentUpdateServer() have
// run out; takes no plug-in lock and touches no plug-in state.
int CheckForUpdate(UpdatePrompter& prompter) noexcept;

// The second half of the check: tells the user what a reply of the server means, as
// CheckForUpdate does with the reply it fetched. Lets the reply handling be driven without a
// server. UI thread.
int AnswerReply(UpdatePrompter& prompter, const platform::HttpReply& reply) noexcept;

} // namespace tarvo::update
