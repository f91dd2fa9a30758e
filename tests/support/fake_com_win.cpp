/*
 * Implements FakeJournal with all state under one mutex: the ordered journal that answer and note
 * both append to, the scripted failures per step, and the steps that give nothing.
 */
#include "support/fake_com_win.h"

#include <algorithm>

void FakeJournal::fail_step(std::string step, HRESULT hr, int times) {
    std::lock_guard lock(mutex_);
    failures_[std::move(step)] = {hr, times};
}

void FakeJournal::give_nothing(std::string step) {
    std::lock_guard lock(mutex_);
    nothing_.push_back(std::move(step));
}

std::vector<std::string> FakeJournal::calls() const {
    std::lock_guard lock(mutex_);
    return journal_;
}

HRESULT FakeJournal::answer(std::string_view step, std::string entry) {
    std::lock_guard lock(mutex_);
    journal_.push_back(std::move(entry));
    auto it = failures_.find(step);
    // The entry is journalled before the script is checked, so failing calls still appear. Times 0
    // means spent and a negative count never decrements: with times 2 the step fails twice, then
    // answers S_OK.
    if (it == failures_.end() || it->second.times == 0) return S_OK;
    if (it->second.times > 0) --it->second.times;
    return it->second.hr;
}

void FakeJournal::note(std::string entry) {
    std::lock_guard lock(mutex_);
    journal_.push_back(std::move(entry));
}

bool FakeJournal::gives_nothing(std::string_view step) const {
    std::lock_guard lock(mutex_);
    return std::find(nothing_.begin(), nothing_.end(), step) != nothing_.end();
}
