# Renders the manual (Markdown) as one HTML page with a plain style sheet.
#   MARKDOWN: markdown_py (python3-markdown); INPUT: docs/manual.md; OUTPUT: the page;
#   VERSION: the project version, shown in the page title.

execute_process(COMMAND ${MARKDOWN} -o html -x tables -x toc -x fenced_code ${INPUT}
    RESULT_VARIABLE status OUTPUT_VARIABLE body ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${MARKDOWN} failed on ${INPUT}: ${errors}")
endif()

set(style [=[
body { font-family: "Liberation Sans", Arial, sans-serif; max-width: 60em; margin: 2em auto;
       padding: 0 1em; line-height: 1.45; color: #1d1f23; }
h1, h2, h3 { line-height: 1.2; }
h2 { border-bottom: 1px solid #ccc; padding-bottom: 0.2em; margin-top: 2em; }
img { max-width: 100%; height: auto; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; vertical-align: top; text-align: left; }
th { background: #eef0f3; }
code, pre { font-family: "Liberation Mono", monospace; background: #f3f4f6; }
pre { padding: 0.6em 0.8em; overflow-x: auto; }
]=])

file(WRITE ${OUTPUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>Tarvo ${VERSION}: user manual</title>
<style>${style}</style>
</head>
<body>
${body}
</body>
</html>
")
