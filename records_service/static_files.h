// The pages' style sheet, script and icon, served from the program itself.
#pragma once

extern const char* const RECORDS_CSS;
extern const char* const SUBMIT_JS;
extern const char* const ICON_SVG;
