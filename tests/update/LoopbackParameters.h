#pragma once

#include "../core/TempDir.h"
#include "update/UpdaterParameters.h"

#include <string>

// The updater's parameters for a converter on 127.0.0.1, with the project "Hall" and the
// MASTER folder under `dir`; the protection codes are those the simulator is started with.
inline telvari::update::UpdaterParameters loopbackParameters(const TempDir& dir, int option, bool readBack,
                                                     const std::string& mstpCode, const std::string& otherCode) {
    telvari::update::UpdaterParameters p;
    p.ipAddress = "127.0.0.1";
    p.option = option;
    p.readBack = readBack;
    p.masterFolder = dir / "MASTER";
    p.projectFolder = dir / "PROJECTS" / "Hall";
    p.protections = {mstpCode, otherCode};
    return p;
}
