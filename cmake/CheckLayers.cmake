# Fails when a file under src/ includes a folder on a higher floor, or a sibling
# folder on the same floor, or the header of a library another folder owns. The floors
# are written down in src/README.md.
# Run as: cmake -DSRC_DIR=<src> -P CheckLayers.cmake
set(FLOOR_base 0)
set(FLOOR_lang 1)
set(FLOOR_config 2)
set(FLOOR_pdf 3)
set(FLOOR_attachments 4)
set(FLOOR_db 5)
set(FLOOR_scan 5)
set(FLOOR_textread 5)
set(FLOOR_report 6)
set(FLOOR_import 6)
set(FLOOR_mail 6)
set(FLOOR_backup 6)
set(FLOOR_update 6)
set(FLOOR_app 7)
set(FLOOR_ui 8)
set(FLOOR_cli 8)

# The libraries each folder wraps: their headers are included there and nowhere else,
# so a window never speaks a library's codes. <header prefix>=<owning folders>.
set(LIBRARY_OWNERS
  "sane/=scan"
  "qpdf/=pdf"
  "GlobalParams.h=pdf" "PDFDoc.h=pdf" "SplashOutputDev.h=pdf" "splash/=pdf" "jpeglib.h=pdf"
  "poppler-qt6.h=pdf,textread"
  "tesseract/=textread" "leptonica/=textread"
  "turbojpeg.h=attachments"
  "sqlite3.h=db,backup"
  "zip.h=backup" "zipconf.h=backup"
  "curl/=mail,update"
  "sodium.h=config,update" "sodium/=config,update"
  "mdbtools.h=import" "glib.h=import")

file(GLOB_RECURSE files RELATIVE "${SRC_DIR}" "${SRC_DIR}/*.h" "${SRC_DIR}/*.cpp")
set(errors "")
foreach(f ${files})
  string(REGEX MATCH "^[^/]+" from "${f}")
  if(NOT DEFINED FLOOR_${from})
    string(APPEND errors "  ${f}: folder '${from}' has no floor in cmake/CheckLayers.cmake\n")
    continue()
  endif()
  file(STRINGS "${SRC_DIR}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^/\"]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^/\"]+)/.*" "\\1" to "${line}")
    if(to STREQUAL from)
      continue()
    endif()
    if(NOT DEFINED FLOOR_${to})
      continue()   # not one of ours
    endif()
    if(NOT FLOOR_${to} LESS FLOOR_${from})
      string(APPEND errors "  ${f} (${from}, floor ${FLOOR_${from}}) includes ${to} (floor ${FLOOR_${to}})\n")
    endif()
  endforeach()
  # Below the windows and the command line the program-wide state is passed, never fetched.
  if(FLOOR_${from} LESS 8 AND NOT f STREQUAL "config/ProgramState.cpp")
    file(STRINGS "${SRC_DIR}/${f}" global_reads REGEX "ProgramState::instance\\(")
    if(global_reads)
      string(APPEND errors "  ${f} (${from}) reads ProgramState::instance(); pass the state or the folders instead\n")
    endif()
  endif()
  file(STRINGS "${SRC_DIR}/${f}" system_lines REGEX "^[ \t]*#[ \t]*include[ \t]+<")
  foreach(line ${system_lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+<([^>]+)>.*" "\\1" header "${line}")
    foreach(entry ${LIBRARY_OWNERS})
      string(REGEX MATCH "^[^=]+" prefix "${entry}")
      string(REGEX REPLACE "^[^=]+=" "" owners "${entry}")
      string(FIND "${header}" "${prefix}" at)
      if(at EQUAL 0)
        string(REPLACE "," ";" owner_list "${owners}")
        list(FIND owner_list "${from}" owner_at)
        if(owner_at EQUAL -1)
          string(APPEND errors "  ${f} (${from}) includes <${header}>, which only ${owners} may include\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Includes that point up or sideways between folders, or into another folder's library:\n${errors}")
endif()
