#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why a piece of work failed: what the user is told, and the database's own words (empty
// when the failure was not the database's).
struct CFejl {
    QString besked;
    QString database;
    bool fortalt = false;   // the user has been told already (a damaged file is told once)
    // The text the user sees: the message, then the database's words in brackets.
    QString Tekst() const
    {
        if (database.isEmpty())
            return besked;
        return besked.isEmpty() ? database : besked + QStringLiteral(" (") + database + u')';
    }
};

// The outcome of a piece of work: its value, or why there is none. A reader's "nothing found"
// is part of its value (an empty list, an empty optional), never a failure.
template <class T>
class [[nodiscard]] CUdfald
{
public:
    CUdfald(T vaerdi) : m_v(std::in_place_index<0>, std::move(vaerdi)) {}
    CUdfald(CFejl fejl) : m_v(std::in_place_index<1>, std::move(fejl)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& operator*() & { return std::get<0>(m_v); }
    const T& operator*() const& { return std::get<0>(m_v); }
    // Of a temporary, the value itself: `for (x : *Laeser())` keeps what it walks.
    T operator*() && { return std::move(std::get<0>(m_v)); }
    T* operator->() { return &std::get<0>(m_v); }
    const T* operator->() const { return &std::get<0>(m_v); }
    const CFejl& fejl() const { return std::get<1>(m_v); }
    // The value, or the one given when the work failed.
    T value_or(T ellers) const& { return ok() ? std::get<0>(m_v) : std::move(ellers); }
    T value_or(T ellers) && { return ok() ? std::move(std::get<0>(m_v)) : std::move(ellers); }

private:
    std::variant<T, CFejl> m_v;
};

template <>
class [[nodiscard]] CUdfald<void>
{
public:
    CUdfald() = default;
    CUdfald(CFejl fejl) : m_fejl(std::move(fejl)) {}

    bool ok() const { return !m_fejl; }
    explicit operator bool() const { return ok(); }
    const CFejl& fejl() const { return *m_fejl; }

private:
    std::optional<CFejl> m_fejl;
};

// Tells the user why the work failed, unless told already; the one place a failure becomes a
// message.
void VisFejl(const CFejl& fejl);
// Whether the work was done; when not, the user is told why.
template <class T>
bool Gjort(const CUdfald<T>& udfald)
{
    if (!udfald)
        VisFejl(udfald.fejl());
    return udfald.ok();
}

// A reader's value for a window to show: when it could not be read, the user is told why and
// the window shows nothing.
template <class T>
T VaerdiEllerTom(CUdfald<T> udfald)
{
    return Gjort(udfald) ? std::move(*udfald) : T{};
}
