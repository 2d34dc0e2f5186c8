/*
 * ZDIALOG defines the zDialog class with member names only and an empty init. newDialogCargo wraps
 * a fresh instance in a Value, and isDialogCargo recognises one by its class name alone.
 */
#include "ui/classes/zdialog.h"

namespace ui::classes {

const core::ClassDef& ZDIALOG() {
  return core::defineClass(
      "zDialog",
      {"ID",       "vTyp",   "RecNo",    "aSpra",       "nAnAb",   "F_Keys",   "links",    "unten",
       "rechts",   "oben",   "Len1",     "Len2",        "Len3",    "Abstand",  "TabProz",  "Font",
       "MaxSpra",  "fName",  "SLEFocus", "DruDat",      "changed", "OldFocus", "aWSize",   "aWPos",
       "aMDIsz",   "RC",     "Alias",    "oReturn",     "bAction", "ATAB",     "FromDlg",  "SubWin",
       "GaMng",    "aTabs",  "nActTab",  "lUpd",        "nPos",    "cAct",     "oList",    "xDiv",
       "Ausricht", "oMelde", "aPush",    "EnterForTab", "lWarn",   "cPar_QID", "aPar_Nam", "cEnq_WA"});
}

core::Value newDialogCargo() {
  return core::Value(ZDIALOG().create());
}

bool isDialogCargo(const core::Value& v) {
  // Non-objects such as NIL are rejected before object() is used.
  return v.isObject() && v.object()->className() == "zDialog";
}

}  // namespace ui::classes
