// A loader's result: a value, or the error that stopped it.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace gh {

template <class T>
class Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result Fail(std::string error)
    {
        Result r;
        r.m_error = std::move(error);
        return r;
    }
    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const std::string& error() const { return m_error; }

private:
    Result() = default;
    std::optional<T> m_value;
    std::string m_error;
};

// For operations without a value.
struct Ok {};
using Status = Result<Ok>;

} // namespace gh
