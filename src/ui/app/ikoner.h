#pragma once

#include <QIcon>

QIcon ProgramIkon();
QIcon KommandoIkon(int kommando);   // the tool bar's pictures
