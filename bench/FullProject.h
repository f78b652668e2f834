/*
 * Generates a project on disk whose contents come from loop counters alone, so repeated runs write
 * the same data. makeFullProject builds three page files as XML text without using the page
 * classes, while fillVariantPages opens the page models, writes into their grids and lets each
 * page save itself. makeFullProgram ties these together: the project folder first, then the
 * optional pages, which are saved into that folder, and last the settings file that names the
 * project. A page that cannot be saved ends the process, whereas settings that cannot be written
 * give an empty path back.
 */
#pragma once
// A full project for the benchmarks: 64 devices, 256 enabled rules, 250 functions, and a
// Set Communication file.
#include "app/Settings.h"
#include "pages/variants/PageRegistry.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

namespace fs = std::filesystem;

// Replaces whatever the file held. Binary mode keeps the bytes as given, and the temporary stream
// closes the file at the end of the statement. The folder must exist already, since a stream does
// not create one.
inline void writeFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

inline void makeFullProject(const fs::path& dir) {
    // Creating bin also creates dir and its missing parents, which the three writes below need.
    fs::create_directories(dir / "bin");
    writeFile(dir / "ParGen.xml",
              "<Par_Gen><BACnet_IP1>10</BACnet_IP1><BACnet_IP2>1</BACnet_IP2><BACnet_IP3>2</BACnet_IP3>"
              "<BACnet_IP4>30</BACnet_IP4><BACnet_SM1>255</BACnet_SM1><BACnet_SM2>255</BACnet_SM2>"
              "<BACnet_SM3>255</BACnet_SM3><BACnet_SM4>0</BACnet_SM4><BACnet_GAT1>10</BACnet_GAT1>"
              "<BACnet_GAT2>1</BACnet_GAT2><BACnet_GAT3>2</BACnet_GAT3><BACnet_GAT4>1</BACnet_GAT4>"
              "<BACnet_EN_GAT>1</BACnet_EN_GAT><BACnet_PORT>47808</BACnet_PORT><BACnet_NAME_STA>devicename1</BACnet_NAME_STA>"
              "<BACnet_DEV_IDE>1</BACnet_DEV_IDE><BACnet_Type>0</BACnet_Type><BACnet_Ser_Baudrate>3</BACnet_Ser_Baudrate>"
              "<BACnet_Ser_Parity>0</BACnet_Ser_Parity><BACnet_Ser_ID>0</BACnet_Ser_ID>"
              "<BACnet_Ser_NAME_STA>devicename1</BACnet_Ser_NAME_STA><BACnet_Ser_Max_Master>1</BACnet_Ser_Max_Master>"
              "<BACnet_Ser_Max_Info_Frames>1</BACnet_Ser_Max_Info_Frames><BACnet_Ser_DEV_IDE>1</BACnet_Ser_DEV_IDE>"
              "<BACnet_Ser_Network>1</BACnet_Ser_Network><DALI_CONSOLE_PORT>10001</DALI_CONSOLE_PORT>"
              "<DALI_DISABLE_SCAN>0</DALI_DISABLE_SCAN><DALI_ENABLE_DALI_2>1</DALI_ENABLE_DALI_2></Par_Gen>"
              "<!--SW_VERSION = 1.107-->");

    std::string devices = "<DALI_Access>";
    for (int n = 0; n < 64; ++n) {
        // Each device gives three sibling elements that share this prefix. The value cycles have
        // lengths 2 and 3, so six devices in a row cover every pairing: device 3 gets 1 and None,
        // device 4 gets 0 and the Min-Max text.
        const std::string k = "DALI_ID_DEVICE_" + std::to_string(n);
        devices += "<" + k + ">1</" + k + "><" + k + "_MIN_MAN_VALUE>" + (n % 2 ? "1" : "0") + "</" + k +
                   "_MIN_MAN_VALUE><" + k + "_RECALL_LEVEL>" +
                   (n % 3 == 0 ? "None" : n % 3 == 1 ? "Recall Min-Max Level for Switch" : "Recall Old Value Level for Switch") +
                   "</" + k + "_RECALL_LEVEL>";
    }
    writeFile(dir / "DALI_Access.xml", devices + "</DALI_Access><!--SW_VERSION = 1.107-->");

    // The three lists are read with the same index k, so they must keep equal lengths, and that
    // length must match the 5 in i % 5. Function 1 becomes Set Out, NAND Logic with Value, Vacant.
    static const char* const functions[] = {"Toggle", "Set Out", "Dim Up", "Dim Down", "Addition"};
    static const char* const values[] = {"Short Press", "Vacant", "12,5", "Occupied", "3"};
    static const char* const conditions[] = {"When Equal to Value", "NAND Logic with Value", "When Greater to Value",
                                             "AND Logic with Value", "When Lower to Value"};
    std::string dali2 = "<DALI2_Access><DALI2_Functions_Rules>";
    for (int i = 1; i <= 250; ++i) {
        const int k = i % 5;
        // Groups count from 1 and channels from 0, hence the added 1. Function 5 goes to DALI
        // Channel 5, function 6 to DALI Group 7, function 8 to the broadcast, and function 65
        // wraps to DALI Channel 1.
        const std::string channel = i % 4 == 0   ? "DALI Broadcast"
                                    : i % 4 == 1 ? "DALI Channel " + std::to_string(i % 64)
                                                 : "DALI Group " + std::to_string(1 + i % 16);
        // Next_Function links each row to the following one; row 250 gets 0 because there is no
        // row 251.
        dali2 += std::string("<row Function=\"") + functions[k] + "\" Condition=\"" + conditions[k] + "\" Value=\"" +
                 values[k] + "\" Channel=\"" + channel + "\" Val=\"" + std::to_string(i % 256) + "\" Next_Function=\"" +
                 std::to_string(i < 250 ? i + 1 : 0) + "\" Mnemonic=\"function " + std::to_string(i) + "\"/>";
    }
    dali2 += "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>";
    for (int r = 0; r < 256; ++r) {
        const bool sensor = r % 2 == 1;
        // Function must name an existing row with its mnemonic: rule index 249 gives 250 and index
        // 250 wraps to 1. Positions lie five apart, so entries of one or two bytes never overlap.
        dali2 += std::string("<row Enable=\"Y\" DeviceSensor=\"") + (sensor ? "Sensor" : "Device") + "\" Type=\"" +
                 (sensor ? "Push Button" : "Led Lamp") + "\" ChannelNumber=\"" + std::to_string(r % 64) +
                 "\" Instance=\"" + std::to_string(r % 32) + "\" Command=\"" + std::to_string(r % 256) +
                 "\" TimeSend=\"1000\" TimeOut=\"5000\" Function=\"" + std::to_string(1 + r % 250) + " - function " +
                 std::to_string(1 + r % 250) + "\" Position=\"" + std::to_string(r * 5) + "\" NumBytes=\"" +
                 (r % 4 == 1 ? "2" : "1") + "\" Mnemonic=\"rule " + std::to_string(r + 1) + "\"/>";
    }
    writeFile(dir / "DALI2_Access.xml", dali2 + "</DALI2_SetAccess_Rules></DALI2_Access><!--SW_VERSION = 1.107-->");
}

// Every row of every grid (check boxes ticked) of the table pages filled and saved through the pages' own models:
// a list cell takes the item its row number picks, any other cell a number from the row's.
// Many of these rows fail their page's check, which is what a check of a whole project meets.
inline void fillVariantPages(const fs::path& dir) {
    for (const telvari::variants::VariantStep& step : telvari::variants::variantSteps()) {
        // A step may come without a page factory, and calling an empty one would fail.
        if (!step.page) continue;
        const auto page = step.page();
        for (std::size_t g = 0; g < page->gridCount(); ++g) {
            telvari::Grid& grid = page->grid(g);
            for (int r = 1; r < grid.rowCount(); ++r)
                for (int c = 1; c < grid.colCount(); ++c) {
                    // The empty test below also guards the modulo against a zero size. With three
                    // items, row 3 takes item 0 and row 4 item 1; without a list, row 50 in column
                    // 2 gets 352 % 300 = 52.
                    const std::vector<std::string>& items = grid.items(c);
                    if (grid.editor(c) == telvari::CellEditor::DataCheckBox)
                        grid.setText(r, c, "Y");
                    else
                        grid.setText(r, c, !items.empty() ? items[static_cast<std::size_t>(r) % items.size()]
                                                          : std::to_string((r * 7 + c) % 300));
                }
        }
        if (!page->save(dir / page->definition().fileName())) std::exit(1);
    }
}

// A program folder whose settings open the full project, "Full" (with the files of the other
// variants' pages when asked); the project's folder.
inline fs::path makeFullProgram(const fs::path& program, bool variantPages) {
    const fs::path project = program / "PROJECTS" / "Full";
    makeFullProject(project);
    if (variantPages) fillVariantPages(project);
    telvari::Settings settings;
    // Must equal the last part of the project path above.
    settings.projectName = "Full";
    return telvari::writeSettings(program / "Telvari.xml", settings) ? project : fs::path();
}

} // namespace bench
