// The pages' style sheet and script, served from the program itself.
#pragma once

extern const char* const RECORDS_CSS;
extern const char* const SUBMIT_JS;
