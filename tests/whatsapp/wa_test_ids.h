#pragma once

namespace lumra::whatsapp {

// Chat ids the tests share: two people, a group, and a person only some tests talk to.
inline constexpr auto kAnn = "4915100000001@c.us";
inline constexpr auto kBob = "4915100000002@c.us";
inline constexpr auto kGroup = "120363000000001@g.us";
inline constexpr auto kChat = "4915112345678@c.us";

}  // namespace lumra::whatsapp
