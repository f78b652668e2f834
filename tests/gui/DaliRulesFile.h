#pragma once

#include <QByteArray>

namespace telvari::gui::test {

// A DALI rules file with one function and one enabled rule that calls it, as the page writes it.
inline const QByteArray kDaliRules = "<DALI2_Access><DALI2_Functions_Rules>"
                                     "<row Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" Mnemonic=\"Hall\"/>"
                                     "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>"
                                     "<row Enable=\"Y\" DeviceSensor=\"Device\" Type=\"Dimmer\" ChannelNumber=\"1\" "
                                     "Instance=\"0\" Command=\"0\" TimeSend=\"0\" TimeOut=\"0\" Function=\"1 - Hall\" "
                                     "Position=\"0\" NumBytes=\"\" Mnemonic=\"r1\"/>"
                                     "</DALI2_SetAccess_Rules></DALI2_Access>";

} // namespace telvari::gui::test
