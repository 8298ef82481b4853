// The program's set of step forms.
#include "ui/stepforms.h"

TStepForms& StepForms() {
  static TStepForms forms;
  return forms;
}
