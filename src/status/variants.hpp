#pragma once
// The variants that several status enumerations share ({"status": "ready"},
// {"status": "downloading", "pct": 42}, {"state": "error", "message": ...}).
// Each enumeration picks the ones it has and its tag key; a variant is named
// after its struct in snake_case.

#include <cstdint>
#include <string>

#include <boost/describe/class.hpp>

namespace tolvane::status {

struct Idle {};
BOOST_DESCRIBE_STRUCT(Idle, (), ())

struct Checking {};
BOOST_DESCRIBE_STRUCT(Checking, (), ())

// `pct` is the percentage done, 0 to 100.
struct Downloading {
    std::uint8_t pct = 0;
};
BOOST_DESCRIBE_STRUCT(Downloading, (), (pct))

struct Downloaded {};
BOOST_DESCRIBE_STRUCT(Downloaded, (), ())

struct Unloaded {};
BOOST_DESCRIBE_STRUCT(Unloaded, (), ())

struct Loading {};
BOOST_DESCRIBE_STRUCT(Loading, (), ())

struct Loaded {};
BOOST_DESCRIBE_STRUCT(Loaded, (), ())

struct Ready {};
BOOST_DESCRIBE_STRUCT(Ready, (), ())

struct Active {};
BOOST_DESCRIBE_STRUCT(Active, (), ())

struct Unloading {};
BOOST_DESCRIBE_STRUCT(Unloading, (), ())

struct Unknown {};
BOOST_DESCRIBE_STRUCT(Unknown, (), ())

// `message` says why.
struct Error {
    std::string message;
};
BOOST_DESCRIBE_STRUCT(Error, (), (message))

}  // namespace tolvane::status
