// Label template libraries for tests, in the form the gLabels library installs them.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "print/label_stock.h"

// Avery 5160 (US letter, 30 a sheet) and Avery 7160 (A4, 21 a sheet) with L7160 its equivalent.
inline const char* const avery_templates = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Avery" part="5160" size="US-Letter" _description="Address Labels">
    <Label-rectangle id="0" width="2.625in" height="1in" round="0.0625in">
      <Markup-margin size="0.0625in"/>
      <Layout nx="3" ny="10" x0="0.15625in" y0="0.5in" dx="2.78125in" dy="1in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Avery" part="7160" size="A4" _description="Mailing labels">
    <Label-rectangle id="0" width="181.4" height="108.0" round="5">
      <Markup-margin size="5"/>
      <Layout nx="3" ny="7" x0="21.2" y0="43.9" dx="187.2" dy="108.0"/>
    </Label-rectangle>
  </Template>
  <Template brand="Avery" part="L7160" equiv="7160"/>
</Glabels-templates>
)";

// Makes `folder` the program's template library, holding `xml` alone; the library read before
// is forgotten.
inline void use_label_templates(const std::string& folder, const char* xml = avery_templates) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/t-templates.xml") << xml;
    ::setenv("TARVINEL_LABEL_TEMPLATES", folder.c_str(), 1);
    forget_label_library();
}

// Back to the installed library.
inline void stop_using_label_templates() {
    ::unsetenv("TARVINEL_LABEL_TEMPLATES");
    forget_label_library();
}
