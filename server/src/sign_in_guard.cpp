#include "sign_in_guard.h"

namespace tillwise {

std::optional<SignInGuard::Clock::duration>
SignInGuard::waitFor(std::unordered_map<std::string, Failures> &map, const std::string &key,
                     Clock::time_point now)
{
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    Failures &failures = it->second;
    while (!failures.empty() && now - failures.front() >= kWindow)
        failures.pop_front();
    if (failures.size() < static_cast<size_t>(kMaxFailures))
        return std::nullopt;
    // Blocked until the failure that made it five falls out of the window.
    return failures[failures.size() - kMaxFailures] + kWindow - now;
}

std::optional<int> SignInGuard::blockedMinutes(const std::string &contact,
                                               const std::string &address, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    const auto a = waitFor(m_byContact, contact, now);
    const auto b = waitFor(m_byAddress, address, now);
    if (!a && !b)
        return std::nullopt;
    const Clock::duration wait =
        std::max(a.value_or(Clock::duration{}), b.value_or(Clock::duration{}));
    const auto minutes = std::chrono::ceil<std::chrono::minutes>(wait).count();
    return static_cast<int>(std::max<decltype(minutes)>(1, minutes));
}

void SignInGuard::recordFailure(const std::string &contact, const std::string &address,
                                Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    forgetOld(now);
    for (auto *failures : {&m_byContact[contact], &m_byAddress[address]}) {
        failures->push_back(now);
        // Only the last few matter; a flood cannot grow the list.
        if (failures->size() > static_cast<size_t>(kMaxFailures))
            failures->pop_front();
    }
}

void SignInGuard::recordSuccess(const std::string &contact)
{
    std::lock_guard lock(m_mutex);
    m_byContact.erase(contact);
}

void SignInGuard::forgetOld(Clock::time_point now)
{
    // Entries whose last failure left the window are dropped now and then, so guesses at many
    // made-up contacts cannot fill memory.
    if (now - m_lastSweep < kWindow)
        return;
    m_lastSweep = now;
    for (auto *map : {&m_byContact, &m_byAddress}) {
        std::erase_if(*map, [&](const auto &entry) {
            return entry.second.empty() || now - entry.second.back() >= kWindow;
        });
    }
}

} // namespace tillwise
