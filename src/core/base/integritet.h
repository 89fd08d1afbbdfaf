#pragma once

#include <QString>

#include <atomic>
#include <mutex>

class CDbSession;

// Checks the structure of the database file on a connection of its own, so that a file
// damaged inside (a header that reads well over broken pages) is found at start-up rather
// than as a failed save later. Runs on any thread; Stop may be called from another one.
class CIntegritetsKontrol
{
public:
    explicit CIntegritetsKontrol(QString sti) : m_sti(std::move(sti)) {}

    // What is wrong, in the database's words; empty when the file is sound, or when the
    // check was stopped or could not run.
    QString Koer();
    void Stop();

private:
    QString m_sti;
    std::atomic<bool> m_stop{false};
    std::mutex m_laas;                // guards m_session against the check ending while Stop interrupts it
    CDbSession* m_session = nullptr;  // the check's connection while it runs
};
