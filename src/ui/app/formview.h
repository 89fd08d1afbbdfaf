#pragma once

#include "ui/app/udskrivning.h"
#include "ui/app/vinduesart.h"

#include "core/base/aendringer.h"

#include <QSet>
#include <QWidget>

#include <any>
#include <utility>

class CDbSession;

// The base of every form in a child window. The application calls these hooks; a form
// overrides those that concern it.
class CFormView : public QWidget
{
    Q_OBJECT
public:
    explicit CFormView(CVinduesart art, QWidget* parent = nullptr) : QWidget(parent), m_art(art) {}

    CVinduesart Art() const { return m_art; }

    // The window's title: its kind's, which the application gives it as it opens; the invoice
    // editor's depends on its customer.
    virtual QString Titel() const { return m_titel; }
    void SaetTitel(QString titel) { m_titel = std::move(titel); }
    // Store edits the user has not stored yet. False when some could not be stored (the user
    // has been told): the window keeps them and stays open.
    virtual bool GemAendringer() { return true; }
    // Called just before the window closes.
    virtual void Lukker() {}
    // A request (anmodninger.h) to the window when it is open already and is brought forward;
    // a window that is made for it gets it as it is made.
    virtual void Anmod(const std::any&) {}
    // The invoice the window edits (0: none): it is the window's to finish.
    virtual qint32 RedigeretFaktura() const { return 0; }
    // The document the main window's print commands print, while they are enabled.
    virtual bool KanUdskrive() const { return false; }
    virtual CDokument Dokument() { return {}; }
    // Shows at once the followed changes that wait for the event loop.
    void VisVentendeAendringer();

signals:
    void TitelAendret();
    void KanUdskriveAendret();

protected:
    // Follows the stored changes of these kinds (and "everything"): VisAendringer gets them,
    // gathered, once the work that made them is done. The form's own changes come too: a form
    // that finds the data as it shows them leaves itself as it is.
    void FoelgAendringer(CDbSession& session, std::initializer_list<CDataArt> arter);
    virtual void VisAendringer(const CAendringsliste&) {}

private:
    void AendringMeddelt(const CAendring& aendring);

    CVinduesart m_art;
    QString m_titel;
    QSet<CDataArt> m_foelger;
    CAendringsliste m_ventende;
};
