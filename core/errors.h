#pragma once

#include <stdexcept>
#include <string>

namespace lumra::core {

// Every failure the system raises carries a short English message; callers match on the type.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Malformed input text (an id, a date, a stored form).
class FormatError : public Error {
 public:
  using Error::Error;
};

// A kind, a decoder or an operation that nobody registered or implemented.
class UnimplementedError : public Error {
 public:
  using Error::Error;
};

// A value of another type than the one expected.
class TypeError : public Error {
 public:
  using Error::Error;
};

// A number or an index outside the allowed range.
class RangeError : public Error {
 public:
  using Error::Error;
};

// Something looked up that is not there ("Module not found").
class NotFoundError : public Error {
 public:
  using Error::Error;
};

// An operation called in a state that does not allow it (after dispose, twice, ...).
class StateError : public Error {
 public:
  using Error::Error;
};

// A wait that ended without what it waited for.
class TimeoutError : public Error {
 public:
  using Error::Error;
};

// An action handed to a messenger whose outcome is not known: it may have taken effect, or may
// yet. Shown as not confirmed, never as failed; repeated only as the same action (the same send
// id, the chat already made), never as a new one.
class UnconfirmedOutcomeError : public Error {
 public:
  using Error::Error;
};

}  // namespace lumra::core
