// The background window's installation step: the progress window and its install sequence,
// handed to the step sequence through its step forms.
#pragma once

struct TStepForms;

// Fills CreateInstallForm (a TInstallForm owned by the application) and RunInstallSequence,
// and gives the insert-disk dialog its Browse (the select-directory dialog).
void RegisterInstallStep(TStepForms& steps);
