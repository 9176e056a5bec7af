// Label template libraries for tests, in the form the gLabels library installs them.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "print/label_library.h"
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

// Three templates of our own: lengths in every unit, a part equal to another, a template of two
// layouts, a template on a paper given by its size, a round label and a CD that are left out,
// and a paper the printer cannot be sent.
inline const char* const own_templates = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Test" part="100" size="US-Letter" _description="Inches">
    <Label-rectangle id="0" width="2.625in" height="1in" round="0.0625in">
      <Markup-margin size="0.1in"/>
      <Layout nx="3" ny="10" x0="0.15625in" y0="0.5in" dx="2.78125in" dy="1in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="1000" equiv="100" _description="Same as 100"/>
  <Template brand="Test" part="200" size="A4" description="Two layouts">
    <Label-rectangle id="0" width="6.35cm" height="381mm" round="0">
      <Layout nx="2" ny="1" x0="72pt" y0="6pc" dx="200mm" dy="0"/>
      <Layout nx="1" ny="2" x0="10mm" y0="100mm" dx="0" dy="50mm"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="300" size="Other" width="612" height="792" _description="Points">
    <Label-rectangle id="0" width="144" height="43.2">
      <Layout nx="1" ny="1" x0="36" y0="36"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="R1" size="US-Letter"><Label-round id="0" radius="1in">
    <Layout nx="1" ny="1" x0="0" y0="0" dx="0" dy="0"/></Label-round></Template>
  <Template brand="Test" part="CD1" size="A4"><Label-cd id="0" radius="2in" hole="0.5in">
    <Layout nx="1" ny="1" x0="0" y0="0" dx="0" dy="0"/></Label-cd></Template>
  <Template brand="Test" part="B9" size="B9" _description="A paper no printer takes">
    <Label-rectangle id="0" width="1in" height="1in">
      <Layout nx="1" ny="1" x0="0" y0="0" dx="0" dy="0"/>
    </Label-rectangle>
  </Template>
  <Template brand="Test" part="R2" equiv="R1"/>
</Glabels-templates>
)";

inline const LabelStock* by_part(const std::vector<LabelStock>& stocks, const std::string& part) {
    for (const LabelStock& s : stocks)
        if (s.part == part) return &s;
    return nullptr;
}

// A template file of the given templates.
inline std::string template_xml(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<Glabels-templates>\n" + body + "</Glabels-templates>\n";
}

// A 2 x 1 inch rectangle on US letter of that part and layout.
inline std::string rectangle_template(const std::string& part, const std::string& layout) {
    return "<Template brand=\"Test\" part=\"" + part +
           "\" size=\"US-Letter\" _description=\"t\">"
           "<Label-rectangle id=\"0\" width=\"2in\" height=\"1in\">" +
           layout + "</Label-rectangle></Template>\n";
}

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
