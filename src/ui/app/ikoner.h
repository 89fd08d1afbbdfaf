#pragma once

#include <QIcon>
#include <QImage>

QIcon ProgramIkon();
QImage ProgramIkonBillede(int pixels);   // for the desktop's icon theme
QIcon KommandoIkon(int kommando);   // the tool bar's pictures
// The billing states of the invoicing lists: a dot of a colour, and a check mark.
QIcon PrikIkon(const QColor& farve);
QIcon FluebenIkon();
