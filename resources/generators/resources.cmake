# The generators and the resources they make. Each output is embedded under its type and name.
set(gen_dir ${CMAKE_CURRENT_LIST_DIR})

wirbelix_generator(wirbelix_gen_sounds
  SOURCES ${gen_dir}/Sounds.cpp
  OUTPUTS CLING1.wav CLING2.wav CLING3.wav SWEEP.wav ERROR.wav TICK.wav)
foreach(sound CLING1 CLING2 CLING3 SWEEP ERROR TICK)
  wirbelix_resource(WAVE ${sound} ${RESOURCE_OUT}/${sound}.wav)
endforeach()

wirbelix_generator(wirbelix_gen_dial
  SOURCES ${gen_dir}/Dial.cpp
  OUTPUTS bitmap-153.dib)
wirbelix_resource(BITMAP 153 ${RESOURCE_OUT}/bitmap-153.dib)

wirbelix_generator(wirbelix_gen_rotor
  SOURCES ${gen_dir}/Rotor.cpp
  OUTPUTS bitmap-154.dib)
wirbelix_resource(BITMAP 154 ${RESOURCE_OUT}/bitmap-154.dib)

wirbelix_generator(wirbelix_gen_stars
  SOURCES ${gen_dir}/Stars.cpp
  OUTPUTS bitmap-149.dib bitmap-150.dib bitmap-151.dib)
foreach(star 149 150 151)
  wirbelix_resource(BITMAP ${star} ${RESOURCE_OUT}/bitmap-${star}.dib)
endforeach()

wirbelix_generator(wirbelix_gen_buttons
  SOURCES ${gen_dir}/Buttons.cpp
  OUTPUTS bitmap-128.dib bitmap-139.dib)
wirbelix_resource(BITMAP 128 ${RESOURCE_OUT}/bitmap-128.dib)
wirbelix_resource(BITMAP 139 ${RESOURCE_OUT}/bitmap-139.dib)

# The icon file is embedded; the PNG pictures and the SVG go into the desktop's icon theme.
set(WIRBELIX_ICON_SIZES 16 24 32 48 64 128 256)
set(icon_theme_files wirbelix.svg)
foreach(size IN LISTS WIRBELIX_ICON_SIZES)
  list(APPEND icon_theme_files wirbelix-${size}.png)
endforeach()
wirbelix_generator(wirbelix_gen_icon
  SOURCES ${gen_dir}/Icon.cpp
  OUTPUTS icon-128.ico ${icon_theme_files})
wirbelix_resource(ICON 128 ${RESOURCE_OUT}/icon-128.ico)

# The page a phone opens to act as a buzzer (served by the phone server, remote/qt).
wirbelix_resource(HTML PHONE ${CMAKE_CURRENT_SOURCE_DIR}/phone/phone.html)
