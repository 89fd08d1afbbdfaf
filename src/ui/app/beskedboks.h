#pragma once

// Shows the program's messages in message boxes.
void InstallerBeskedBokse();
