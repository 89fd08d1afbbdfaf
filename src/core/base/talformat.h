#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Amounts and hours in the Danish form (decimal comma, points between thousands), and
// reading numbers typed either way. Independent of the process locale.
class CTalFormat
{
public:
    // Whole øre, half an øre away from zero; through millionths first, so that 1,005 as
    // typed (stored a hair below) rounds as written.
    static qint64 Oere(double kr);
    static double Afrundet(double kr) { return static_cast<double>(Oere(kr)) / 100; }
    static QString FormatBeloeb(double x);   // 1234.5 -> "1.234,50", rounded as Oere
    static QString FormatOere(qint64 oere);
    // Kroner and two decimals after the mark, no points between thousands: 1234,50.
    static QString OereTekst(qint64 oere, QChar komma = u',');
    static QString FormatKort(double x);     // without ",00"
    static QString FormatTimer(double x);    // "7,5", "10"
    static double LaesBeloeb(const QString& tekst);   // points are thousands separators
    static double LaesTal(const QString& tekst);      // "12.5" is twelve and a half, "1.500" is 1500
};

class CTekstFunktioner
{
public:
    static QString FormatTelefon(const QString& tekst);
    static QString FormatNummer(const QString& tekst);
    static QString FeltTekst(const QVariant& vaerdi);
    static int AntalFelter(const QString& tekst, QChar separator);
    static QString Felt(const QString& tekst, QChar separator, int n);
    static double FoersteTal(const QString& tekst);
    static double AndetTal(const QString& tekst);
    static QString Ugedag(const QDate& dato);

    CTalFormat m_talFormat;
};
