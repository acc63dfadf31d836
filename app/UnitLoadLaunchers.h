#pragma once
// The main window's commands that open the loads editor and the slot-grid editor in
// its two modes. Each does nothing without a project, shows its dialog modally
// through the dialog service, frees it, and has the main window refresh.

#include "app/UnitEditorLaunchers.h"

namespace korvane {

// Loads change the caption's modified mark and the statistics panel.
void ActEditLoads(TKorvane_Project* project, const TEditorRefresh& refresh);
void ActEditTeacherUnavail(TKorvane_Project* project, const TEditorRefresh& refresh);
void ActEditAllowedGaps(TKorvane_Project* project, const TEditorRefresh& refresh);

}  // namespace korvane
