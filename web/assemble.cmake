# Puts a page together from the template index.html: the style and the page
# script inlined, and the program either named (SCRIPT, served beside the
# page) or inlined (INLINE, the one-file page: the served script itself, and
# WASM, its wasm, deflated in base64 inside web/unpack.js, which hands it to
# every instance).
# The icon is linked beside the served page, with the web app manifest that
# makes it installable; the one-file page carries the icon inside and has no
# manifest (a page from file:// cannot be installed).
# The buttons that send a track (send.js, through the program's sender) are
# inlined in both.  The page script's constants, written from the C++ tables
# (web/PageConstants.cpp), take the place of its "// <page constants>" line,
# its pure core (web/page-core.js) that of its "// <page core>" line, and the
# console's text up to the first question (FIRST, web/first-question.mjs)
# that of its "// <first question>" line.
# The scripts and the style are made small for travel by web/pack.mjs (run
# with NODE); its parts are left in OUT.parts/.
#   cmake -DWEB=web-folder -DOUT=page.html -DICON=icon.svg -DCONSTANTS=page-constants.js
#         -DFIRST=first-question.js -DNODE=node
#         (-DSCRIPT=name.js | -DINLINE=file.js -DWASM=file.wasm) -P assemble.cmake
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
string(REPLACE "<!-- page script -->" "<script>\n${script}</script>" page "${page}")
file(READ ${WEB}/send.js send)
pack(js send.js send)
foreach(part script send)
  string(FIND "${${part}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "the ${part} script holds \"</script\": it cannot be inlined as it is")
  endif()
endforeach()
string(REPLACE "<!-- send script -->" "<script>\n${send}</script>" page "${page}")
file(WRITE ${OUT} "${page}")
