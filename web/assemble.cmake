# Puts a page together from the template index.html: the style and the page
# script inlined, and the program either named (SCRIPT, served beside the
# page) or inlined (INLINE, the one-file page: the served script itself, and
# WASM, its wasm, deflated in base64 inside web/unpack.js, which hands it to
# every instance).
# The icon is linked beside the served page, with the web app manifest that
# makes it installable; the one-file page carries the icon inside and has no
# manifest (a page from file:// cannot be installed).
# The page script's constants, written from the C++ tables
# (web/PageConstants.cpp), take the place of its "// <page constants>" line,
# its pure core (web/page-core.js) that of its "// <page core>" line, the
# console's text up to the first question (FIRST, web/first-question.mjs)
# that of its "// <first question>" line, and each of its parts (the
# canvas, the console pane, the inspector, the sender, the list, the run,
# the input: web/NAME.js) that of its "// <part NAME.js>" line, all in the
# page script's one scope.  The program's title (TITLE, written from the C++
# by web/PageConstants.cpp) takes the place of each "<!-- title -->".
# The scripts and the style are made small for travel by web/pack.mjs (run
# with NODE); its parts are left in OUT.parts/.
#   cmake -DWEB=web-folder -DOUT=page.html -DICON=icon.svg -DCONSTANTS=page-constants.js
#         -DFIRST=first-question.js -DTITLE=title.txt -DNODE=node
#         (-DSCRIPT=name.js | -DINLINE=file.js -DWASM=file.wasm) -P assemble.cmake
# The served page's web app manifest, the title put in:
#   cmake -DWEB=web-folder -DOUT=velmora-trackedit.webmanifest -DTITLE=title.txt -DMANIFEST=1 -P assemble.cmake
file(READ ${TITLE} title)
string(STRIP "${title}" title)
# The title goes into HTML and into a JSON string as it is, unescaped: a
# character either would read otherwise stops the build.
string(REGEX MATCH "[\"\\<>&\n\r\t]" unsafe "${title}")
if(NOT unsafe STREQUAL "")
  message(FATAL_ERROR "the program's title \"${title}\" holds a character the page and its manifest would need "
    "escaped (one of \" \\ < > & or a line break or tab): it is put into them as it is (machine/WindowTitle.h)")
endif()
if(DEFINED MANIFEST)
  file(READ ${WEB}/velmora-trackedit.webmanifest manifest)
  string(REPLACE "<!-- title -->" "${title}" manifest "${manifest}")
  file(WRITE ${OUT} "${manifest}")
  return()
endif()
set(parts ${OUT}.parts)
file(MAKE_DIRECTORY ${parts})
# pack(KIND NAME VARIABLE): the text in VARIABLE (or, for wasm, the file
# NAME names) made small by web/pack.mjs, back into VARIABLE.
function(pack kind name variable)
  if(kind STREQUAL wasm)
    set(input ${name})
    get_filename_component(name ${name} NAME)
  else()
    set(input ${parts}/${name})
    file(WRITE ${input} "${${variable}}")
  endif()
  execute_process(COMMAND ${NODE} ${WEB}/pack.mjs ${kind} ${input} ${parts}/${name}.packed RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "web/pack.mjs could not pack ${name}")
  endif()
  file(READ ${parts}/${name}.packed packed)
  set(${variable} "${packed}" PARENT_SCOPE)
endfunction()

# put_in(VARIABLE FILE MARKER TEXT WHAT): TEXT in place of MARKER in the
# text in VARIABLE (read from FILE); a build error naming WHAT when FILE has
# no MARKER.
function(put_in variable file marker text what)
  string(FIND "${${variable}}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} has no ${what}")
  endif()
  string(REPLACE "${marker}" "${text}" replaced "${${variable}}")
  set(${variable} "${replaced}" PARENT_SCOPE)
endfunction()

file(READ ${WEB}/index.html page)
file(READ ${WEB}/page.css style)
file(READ ${WEB}/page.js script)
file(READ ${CONSTANTS} constants)
put_in(script ${WEB}/page.js "  // <page constants>\n" "${constants}" "\"// <page constants>\" line for its constants")
# The page's pure core (page-core.js, tested alone under node) takes the
# place of the "// <page core>" line, after the constants it uses.
file(READ ${WEB}/page-core.js core)
put_in(script ${WEB}/page.js "  // <page core>\n" "${core}" "\"// <page core>\" line for its core")
file(READ ${FIRST} first)
put_in(script ${WEB}/page.js "  // <first question>\n" "${first}" "\"// <first question>\" line for the first question's text")
string(REGEX MATCHALL "  // <part [a-z-]+\\.js>\n" part_lines "${script}")
foreach(line ${part_lines})
  string(REGEX REPLACE "  // <part ([a-z-]+\\.js)>\n" "\\1" part_name "${line}")
  file(READ ${WEB}/${part_name} part)
  put_in(script ${WEB}/page.js "${line}" "${part}" "\"// <part ${part_name}>\" line")
endforeach()
pack(js page.js script)
pack(css page.css style)
if(DEFINED INLINE)
  file(READ ${INLINE} program)
  pack(js program.js program)
  # Inside a <script> element only "</script" can end it early.
  string(FIND "${program}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${INLINE} holds \"</script\": it cannot be inlined as it is")
  endif()
  file(READ ${WEB}/unpack.js unpack)
  pack(wasm ${WASM} wasm)
  put_in(unpack ${WEB}/unpack.js "'<packed program>'" "'${wasm}'" "'<packed program>' for the wasm")
  pack(js unpack.js unpack)
  set(program_element "<script>\n${program}\n</script>\n<script>\n${unpack}</script>")
  file(READ ${ICON} icon)
  pack(svg icon.svg icon)
  string(STRIP "${icon}" icon)
  set(icon_element "<link rel=\"icon\" type=\"image/svg+xml\" href=\"data:image/svg+xml,${icon}\">")
  set(manifest_element "")
else()
  set(program_element "<script src=\"${SCRIPT}\"></script>")
  get_filename_component(icon_name ${ICON} NAME)
  set(icon_element "<link rel=\"icon\" type=\"image/svg+xml\" href=\"${icon_name}\">\n<link rel=\"apple-touch-icon\" href=\"${icon_name}\">")
  set(manifest_element "<link rel=\"manifest\" href=\"velmora-trackedit.webmanifest\">")
endif()
string(REPLACE "<!-- icon -->" "${icon_element}" page "${page}")
string(REPLACE "<!-- manifest -->" "${manifest_element}" page "${page}")
string(REPLACE "<!-- style -->" "<style>\n${style}</style>" page "${page}")
string(REPLACE "<!-- program -->" "${program_element}" page "${page}")
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "the page script holds \"</script\": it cannot be inlined as it is")
endif()
string(REPLACE "<!-- page script -->" "<script>\n${script}</script>" page "${page}")
string(REPLACE "<!-- title -->" "${title}" page "${page}")
file(WRITE ${OUT} "${page}")
