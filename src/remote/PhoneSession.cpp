#include "remote/PhoneSession.h"

namespace wirbelix {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

PhoneSession::PhoneSession(std::uint32_t now) : tick_(now), lastNow_(now) {}

std::int64_t PhoneSession::Unwrap(std::uint32_t now) {
    tick_ += static_cast<std::int32_t>(now - lastNow_);
    lastNow_ = now;
    return tick_;
}

std::int64_t PhoneSession::Convert(std::int64_t pageTime) const {
    return FloorDiv(pageTime - holdOffset_, 1000);
}

bool PhoneSession::OverRate(std::uint32_t now) {
    if (arrivalCount_ == kPhoneMessagesPerSecond && now - arrivals_[arrivalNext_] < 1000) return true;
    arrivals_[arrivalNext_] = now;
    arrivalNext_ = (arrivalNext_ + 1) % kPhoneMessagesPerSecond;
    if (arrivalCount_ < kPhoneMessagesPerSecond) ++arrivalCount_;
    return false;
}

PhoneSession::Verdict PhoneSession::Receive(std::span<const std::uint8_t> bytes, std::uint32_t now,
                                            std::vector<RemoteAction>& out) {
    const std::int64_t nowMs = Unwrap(now);
    if (OverRate(now)) return Verdict::Close;
    const auto message = ParsePhoneMessage(bytes);
    if (!message) return Verdict::Close;
    Due(now, out);

    switch (message->kind) {
        case PhoneMessage::Kind::Hello:
            Drop(now, out);  // a change of role lets go of the old one's button
            greeted_ = true;
            role_ = message->role;
            name_ = message->name;
            return Verdict::Keep;
        case PhoneMessage::Kind::Press:
        case PhoneMessage::Kind::Release:
            if (!greeted_ || role_ == PhoneRole::Lead) return Verdict::Close;
            if (message->kind == PhoneMessage::Kind::Press) Press(message->time, nowMs, out);
            else Release(message->time, nowMs, out);
            return Verdict::Keep;
        case PhoneMessage::Kind::Command: {
            if (!greeted_ || role_ != PhoneRole::Lead) return Verdict::Close;
            device_.Press(message->function, now);  // the box's commands act on release
            const RemoteAction action = device_.Release(message->function, now);
            if (action.kind != RemoteAction::Kind::None) out.push_back(action);
            return Verdict::Keep;
        }
        case PhoneMessage::Kind::Pong:
            for (SentPing& ping : pings_) {
                if (!ping.used || ping.seq != message->seq) continue;
                ping.used = false;
                clock_.Add(ping.stamp, message->received, message->sent, nowMs * 1000);
                break;
            }
            return Verdict::Keep;
    }
    return Verdict::Keep;
}

void PhoneSession::Press(std::int64_t pageTime, std::int64_t nowMs, std::vector<RemoteAction>& out) {
    if (held_) return;
    const auto best = clock_.Best();
    holdOffset_ = best ? best->offset : pageTime - nowMs * 1000;
    std::int64_t local = Convert(pageTime);
    if (local > nowMs + kPhoneEarlyMaxMs || local < nowMs - kPhoneLateMaxMs) {
        holdOffset_ = pageTime - nowMs * 1000;
        local = Convert(pageTime);
    }
    const RemoteAction action = device_.Press(static_cast<int>(role_), static_cast<std::uint32_t>(local));
    if (action.kind == RemoteAction::Kind::None) return;  // a bounce
    held_ = true;
    pressLocal_ = local;
    Schedule(action, nowMs, out);
}

void PhoneSession::Release(std::int64_t pageTime, std::int64_t nowMs, std::vector<RemoteAction>& out) {
    if (!held_) return;
    std::int64_t local = Convert(pageTime);
    if (local < pressLocal_ || local > nowMs + kPhoneEarlyMaxMs) local = nowMs;
    const RemoteAction action = device_.Release(static_cast<int>(role_), static_cast<std::uint32_t>(local));
    if (action.kind == RemoteAction::Kind::None) return;  // a bounce: the button stays held
    held_ = false;
    Schedule(action, nowMs, out);
}

void PhoneSession::Schedule(const RemoteAction& action, std::int64_t nowMs, std::vector<RemoteAction>& out) {
    const std::int64_t local = nowMs + static_cast<std::int32_t>(action.time - static_cast<std::uint32_t>(nowMs));
    if (local > nowMs || !waiting_.empty()) waiting_.emplace_back(local, action);
    else out.push_back(action);
}

void PhoneSession::Due(std::uint32_t now, std::vector<RemoteAction>& out) {
    const std::int64_t nowMs = Unwrap(now);
    while (!waiting_.empty() && waiting_.front().first <= nowMs) {
        out.push_back(waiting_.front().second);
        waiting_.pop_front();
    }
}

std::optional<std::uint32_t> PhoneSession::NextDue(std::uint32_t now) const {
    if (waiting_.empty()) return std::nullopt;
    const std::int64_t nowMs = tick_ + static_cast<std::int32_t>(now - lastNow_);
    const std::int64_t wait = waiting_.front().first - nowMs;
    return static_cast<std::uint32_t>(wait > 0 ? wait : 0);
}

void PhoneSession::Drop(std::uint32_t now, std::vector<RemoteAction>& out) {
    Unwrap(now);
    for (auto& [local, action] : waiting_) {
        action.time = now;
        out.push_back(action);
    }
    waiting_.clear();
    if (held_) out.push_back(device_.LetGo(static_cast<int>(role_), now));
    held_ = false;
}

std::string PhoneSession::Ping(std::uint32_t now) {
    const std::int64_t nowMs = Unwrap(now);
    SentPing& slot = pings_[nextSeq_ % kPhonePingsKept];
    slot = {nextSeq_, nowMs * 1000, true};
    std::string text = FormatPhonePing(nextSeq_);
    nextSeq_ = nextSeq_ % 999999999u + 1;  // the page answers with at most nine digits
    return text;
}

std::optional<std::int64_t> PhoneSession::RoundTripUs() const {
    const auto best = clock_.Best();
    if (!best) return std::nullopt;
    return best->roundTrip;
}

std::optional<std::int64_t> PhoneSession::OffsetUs() const {
    const auto best = clock_.Best();
    if (!best) return std::nullopt;
    return best->offset;
}

}  // namespace wirbelix
