#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// Why a piece of work failed: what the user is told, and the database's own words (empty
// when the failure was not the database's).
struct CFejl {
    CFejl(QString besked_ = {}, QString database_ = {}, QString skade_ = {}, QString sti_ = {})
        : besked(std::move(besked_)), database(std::move(database_)), skade(std::move(skade_)), sti(std::move(sti_))
    {
    }
    QString besked;
    QString database;
    // When the database file is found damaged: what is wrong with it, and the file. A damaged
    // file is told once while the program runs, however many pieces of work find it.
    QString skade;
    QString sti;
    // The work was refused before anything was done: what was asked cannot be (a target that
    // is not empty, say), rather than failing on the way.
    bool afvist = false;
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

// Tells the user why the work failed; the one place a failure becomes a message (a damaged file
// is told once, by VisDatabaseskade).
void VisFejl(const CFejl& fejl);
// Tells the user that the database file is damaged and what is wrong: once while the program
// runs, whoever finds it first (a list being read, the check at start), instead of a message
// for every read that fails. NulstilDatabaseskade: after another file was put in its place.
void VisDatabaseskade(const QString& sti, const QString& hvad);
void NulstilDatabaseskade();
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
