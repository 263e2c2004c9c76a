// Shotcut's panel for the Orvo Ridevu frei0r filter. Every parameter is shown
// in its own units; MLT holds a ranged one as frei0r takes it, 0..1 over
// 0..its maximum, and an option as its label. Ranged parameters take
// Shotcut's keyframes and simple animation (KeyframableFilter), options do not.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Shotcut.Controls 1.0 as Shotcut

Shotcut.KeyframableFilter {
    readonly property var maxima: ({
            'Length': 1,
            'Direction': 360,
            'Threshold': 1,
            'Darken': 1,
            'Keep': 1,
            'Volume_3D': 1,
            'Mix': 1,
            'Motion': 1,
            'Motion_Sens': 1,
            'Motion_Decay': 0.99,
            'Studio_3D': 1,
            'Debris': 1,
            'Collide': 1,
            'Ground': 1,
            'Edge_Smooth': 1,
            'Inertia': 2,
            'Luma_Key': 1
        })
    readonly property var defaults: ({
            'Length': 0.5,
            'Direction': 0,
            'Threshold': 0.55,
            'Darken': 0.85,
            'Keep': 0.15,
            'Volume_3D': 0,
            'Mix': 1,
            'Motion': 1,
            'Motion_Sens': 0.6,
            'Motion_Decay': 0.92,
            'Studio_3D': 0,
            'Debris': 0.35,
            'Collide': 1,
            'Ground': 1,
            'Edge_Smooth': 0.8,
            'Inertia': 1,
            'Luma_Key': 0.12
        })
    readonly property var options: ({
            'Motion_Mode': ['No Motion', 'Motion'],
            'Material': ['None', 'Auto', 'Fragment', 'Solid', 'Leaf Paper', 'Water', 'Viscous', 'Gas Fire', 'Light', 'Sparks', 'Sand Dust', 'Digital'],
            'Scope': ['Full Frame', 'Person'],
            'Mask_Source': ['Alpha (OrvoAlpha)', 'Luma Key'],
            'Render_Scale': ['Auto', 'Full', '75%', '50%']
        })
    readonly property var optionDefaults: ({
            'Motion_Mode': 'No Motion',
            'Material': 'None',
            'Scope': 'Full Frame',
            'Mask_Source': 'Alpha (OrvoAlpha)',
            'Render_Scale': 'Auto'
        })
    readonly property var sliders: ({
            'Length': [lengthSlider, lengthKeyframesButton],
            'Direction': [directionSlider, directionKeyframesButton],
            'Threshold': [thresholdSlider, thresholdKeyframesButton],
            'Darken': [darkenSlider, darkenKeyframesButton],
            'Keep': [keepSlider, keepKeyframesButton],
            'Volume_3D': [volume3dSlider, volume3dKeyframesButton],
            'Mix': [mixSlider, mixKeyframesButton],
            'Motion': [motionSlider, motionKeyframesButton],
            'Motion_Sens': [motionSensSlider, motionSensKeyframesButton],
            'Motion_Decay': [motionDecaySlider, motionDecayKeyframesButton],
            'Studio_3D': [studio3dSlider, studio3dKeyframesButton],
            'Debris': [debrisSlider, debrisKeyframesButton],
            'Collide': [collideSlider, collideKeyframesButton],
            'Ground': [groundSlider, groundKeyframesButton],
            'Edge_Smooth': [edgeSmoothSlider, edgeSmoothKeyframesButton],
            'Inertia': [inertiaSlider, inertiaKeyframesButton],
            'Luma_Key': [lumaKeySlider, lumaKeyKeyframesButton]
        })
    readonly property var combos: ({
            'Motion_Mode': motionModeCombo,
            'Material': materialCombo,
            'Scope': scopeCombo,
            'Mask_Source': maskSourceCombo,
            'Render_Scale': renderScaleCombo
        })
    keyframableParameters: ['Length', 'Direction', 'Threshold', 'Darken', 'Keep', 'Volume_3D', 'Mix', 'Motion', 'Motion_Sens', 'Motion_Decay', 'Studio_3D', 'Debris', 'Collide', 'Ground', 'Edge_Smooth', 'Inertia', 'Luma_Key']
    property var optionParameters: Object.keys(options)

    // The index of an option as the module reads it: its label, case and
    // blanks forgiven, or its index (a project written by hand may hold either).
    function optionIndex(name, text) {
        var labels = options[name];
        var wanted = String(text).replace(/\s+/g, '').toLowerCase();
        for (var i = 0; i < labels.length; ++i) {
            if (labels[i].replace(/\s+/g, '').toLowerCase() === wanted)
                return i;
        }
        var index = parseInt(wanted, 10);
        if (String(index) === wanted && index >= 0 && index < labels.length)
            return index;
        return labels.indexOf(optionDefaults[name]);
    }

    function setControls() {
        var position = getPosition();
        blockUpdate = true;
        for (var name in sliders) {
            sliders[name][0].value = filter.getDouble(name, position) * maxima[name];
            sliders[name][1].checked = filter.animateIn <= 0 && filter.animateOut <= 0 && filter.keyframeCount(name) > 0;
        }
        for (var option in combos)
            combos[option].currentIndex = optionIndex(option, filter.get(option));
        blockUpdate = false;
        enableControls(isSimpleKeyframesActive());
    }

    function enableControls(enabled) {
        for (var name in sliders)
            sliders[name][0].enabled = enabled;
    }

    function updateSimpleKeyframes() {
        for (var name in sliders)
            updateFilter(name, sliders[name][0].value / maxima[name], sliders[name][1], null);
    }

    // Simple animation starts and ends at the defaults.
    startValues: keyframableParameters.map(function(name) {
        return defaults[name] / maxima[name];
    })
    middleValues: keyframableParameters.map(function(name) {
        return defaults[name] / maxima[name];
    })
    endValues: keyframableParameters.map(function(name) {
        return defaults[name] / maxima[name];
    })
    width: 350
    height: 820
    Component.onCompleted: {
        if (filter.isNew) {
            for (var i in keyframableParameters) {
                var name = keyframableParameters[i];
                filter.set(name, defaults[name] / maxima[name]);
            }
            for (var option in optionDefaults)
                filter.set(option, optionDefaults[option]);
            filter.savePreset(preset.parameters);
        }
        setControls();
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 8
        columns: 4

        // The effect carries motion, inertia and debris from frame to frame;
        // Shotcut's parallel export hands frames to several workers in turn.
        Shotcut.TipBox {
            Layout.columnSpan: parent.columns
            Layout.fillWidth: true
            text: qsTr('Turn off <b>Parallel processing</b> (Export, Advanced) to export this effect: it needs every frame in order.')
        }

        Label {
            text: qsTr('Preset')
            Layout.alignment: Qt.AlignRight
        }

        Shotcut.Preset {
            id: preset

            parameters: keyframableParameters.concat(optionParameters)
            Layout.columnSpan: 3
            onBeforePresetLoaded: resetSimpleKeyframes()
            onPresetSelected: {
                setControls();
                initializeSimpleKeyframes();
            }
        }

        Label {
            text: qsTr('Length')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('streak length: at 1 a streak reaches half the frame height')
            }

        }

        Shotcut.SliderSpinner {
            id: lengthSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Length', value / maxima.Length, lengthKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: lengthSlider.value = defaults.Length
        }

        Shotcut.KeyframesButton {
            id: lengthKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Length', lengthSlider.value / maxima.Length);
            }
        }

        Label {
            text: qsTr('Direction')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('direction the streaks are thrown, degrees counter-clockwise (0 right, 90 up)')
            }

        }

        Shotcut.SliderSpinner {
            id: directionSlider

            minimumValue: 0
            maximumValue: 360
            stepSize: 1
            decimals: 0
            suffix: qsTr(' deg')
            onValueChanged: updateFilter('Direction', value / maxima.Direction, directionKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: directionSlider.value = defaults.Direction
        }

        Shotcut.KeyframesButton {
            id: directionKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Direction', directionSlider.value / maxima.Direction);
            }
        }

        Label {
            text: qsTr('Threshold')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('brightness above which a pixel starts to streak (softly over the next 0.35)')
            }

        }

        Shotcut.SliderSpinner {
            id: thresholdSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Threshold', value / maxima.Threshold, thresholdKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: thresholdSlider.value = defaults.Threshold
        }

        Shotcut.KeyframesButton {
            id: thresholdKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Threshold', thresholdSlider.value / maxima.Threshold);
            }
        }

        Label {
            text: qsTr('Darken')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('how much the picture under the streaks is darkened (up to 70%)')
            }

        }

        Shotcut.SliderSpinner {
            id: darkenSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Darken', value / maxima.Darken, darkenKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: darkenSlider.value = defaults.Darken
        }

        Shotcut.KeyframesButton {
            id: darkenKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Darken', darkenSlider.value / maxima.Darken);
            }
        }

        Label {
            text: qsTr('Keep')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('how much of the picture is kept under the streaks')
            }

        }

        Shotcut.SliderSpinner {
            id: keepSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Keep', value / maxima.Keep, keepKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: keepSlider.value = defaults.Keep
        }

        Shotcut.KeyframesButton {
            id: keepKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Keep', keepSlider.value / maxima.Keep);
            }
        }

        Label {
            text: qsTr('Volume 3D')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('3D volume lighting of the effect\'s colour')
            }

        }

        Shotcut.SliderSpinner {
            id: volume3dSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Volume_3D', value / maxima.Volume_3D, volume3dKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: volume3dSlider.value = defaults.Volume_3D
        }

        Shotcut.KeyframesButton {
            id: volume3dKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Volume_3D', volume3dSlider.value / maxima.Volume_3D);
            }
        }

        Label {
            text: qsTr('Mix')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('the input (0; still moved by "Inertia" unless that is 0) to the full effect (1), colour and alpha')
            }

        }

        Shotcut.SliderSpinner {
            id: mixSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Mix', value / maxima.Mix, mixKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: mixSlider.value = defaults.Mix
        }

        Shotcut.KeyframesButton {
            id: mixKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Mix', mixSlider.value / maxima.Mix);
            }
        }

        Label {
            text: qsTr('Motion Mode')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('"Motion": the effect shows only where the picture moved')
            }

        }

        Shotcut.ComboBox {
            id: motionModeCombo

            implicitWidth: 180
            model: options.Motion_Mode
            onActivated: filter.set('Motion_Mode', options.Motion_Mode[index])
        }

        Shotcut.UndoButton {
            Layout.columnSpan: 2
            onClicked: {
                motionModeCombo.currentIndex = options.Motion_Mode.indexOf(optionDefaults.Motion_Mode);
                filter.set('Motion_Mode', optionDefaults.Motion_Mode);
            }
        }

        Label {
            text: qsTr('Motion')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('how strictly "Motion_Mode" "Motion" limits the effect to movement')
            }

        }

        Shotcut.SliderSpinner {
            id: motionSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Motion', value / maxima.Motion, motionKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: motionSlider.value = defaults.Motion
        }

        Shotcut.KeyframesButton {
            id: motionKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Motion', motionSlider.value / maxima.Motion);
            }
        }

        Label {
            text: qsTr('Motion Sens')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('how small a change of the picture counts as movement')
            }

        }

        Shotcut.SliderSpinner {
            id: motionSensSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Motion_Sens', value / maxima.Motion_Sens, motionSensKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: motionSensSlider.value = defaults.Motion_Sens
        }

        Shotcut.KeyframesButton {
            id: motionSensKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Motion_Sens', motionSensSlider.value / maxima.Motion_Sens);
            }
        }

        Label {
            text: qsTr('Motion Decay')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('how long movement stays marked (the reveal\'s trail and debris births)')
            }

        }

        Shotcut.SliderSpinner {
            id: motionDecaySlider

            minimumValue: 0
            maximumValue: 0.99
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Motion_Decay', value / maxima.Motion_Decay, motionDecayKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: motionDecaySlider.value = defaults.Motion_Decay
        }

        Shotcut.KeyframesButton {
            id: motionDecayKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Motion_Decay', motionDecaySlider.value / maxima.Motion_Decay);
            }
        }

        Label {
            text: qsTr('Studio 3D')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('studio lighting of the picture as a 3D relief')
            }

        }

        Shotcut.SliderSpinner {
            id: studio3dSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Studio_3D', value / maxima.Studio_3D, studio3dKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: studio3dSlider.value = defaults.Studio_3D
        }

        Shotcut.KeyframesButton {
            id: studio3dKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Studio_3D', studio3dSlider.value / maxima.Studio_3D);
            }
        }

        Label {
            text: qsTr('Debris')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('how many pieces break off moving figure edges (96 at most); needs "Material" other than "None" and "Scope" "Person" with a keyed (alpha) input or "Mask_Source" "Luma Key"')
            }

        }

        Shotcut.SliderSpinner {
            id: debrisSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Debris', value / maxima.Debris, debrisKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: debrisSlider.value = defaults.Debris
        }

        Shotcut.KeyframesButton {
            id: debrisKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Debris', debrisSlider.value / maxima.Debris);
            }
        }

        Label {
            text: qsTr('Collide')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('how strongly pieces bounce off the figure, the floor and the frame sides (0: not)')
            }

        }

        Shotcut.SliderSpinner {
            id: collideSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Collide', value / maxima.Collide, collideKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: collideSlider.value = defaults.Collide
        }

        Shotcut.KeyframesButton {
            id: collideKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Collide', collideSlider.value / maxima.Collide);
            }
        }

        Label {
            text: qsTr('Ground')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('1: pieces land on the bottom edge; 0: they fall through')
            }

        }

        Shotcut.SliderSpinner {
            id: groundSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Ground', value / maxima.Ground, groundKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: groundSlider.value = defaults.Ground
        }

        Shotcut.KeyframesButton {
            id: groundKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Ground', groundSlider.value / maxima.Ground);
            }
        }

        Label {
            text: qsTr('Material')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('what the pieces are made of ("Auto": "Light"); "None" switches debris off; needs "Debris" above 0 and "Scope" "Person" with a figure mask')
            }

        }

        Shotcut.ComboBox {
            id: materialCombo

            implicitWidth: 180
            model: options.Material
            onActivated: filter.set('Material', options.Material[index])
        }

        Shotcut.UndoButton {
            Layout.columnSpan: 2
            onClicked: {
                materialCombo.currentIndex = options.Material.indexOf(optionDefaults.Material);
                filter.set('Material', optionDefaults.Material);
            }
        }

        Label {
            text: qsTr('Edge Smooth')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('smoothing over time of the figure\'s mask and of keyed alpha')
            }

        }

        Shotcut.SliderSpinner {
            id: edgeSmoothSlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Edge_Smooth', value / maxima.Edge_Smooth, edgeSmoothKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: edgeSmoothSlider.value = defaults.Edge_Smooth
        }

        Shotcut.KeyframesButton {
            id: edgeSmoothKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Edge_Smooth', edgeSmoothSlider.value / maxima.Edge_Smooth);
            }
        }

        Label {
            text: qsTr('Inertia')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('springy lag and overshoot of the picture behind movement; how hard debris flies')
            }

        }

        Shotcut.SliderSpinner {
            id: inertiaSlider

            minimumValue: 0
            maximumValue: 2
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Inertia', value / maxima.Inertia, inertiaKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: inertiaSlider.value = defaults.Inertia
        }

        Shotcut.KeyframesButton {
            id: inertiaKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Inertia', inertiaSlider.value / maxima.Inertia);
            }
        }

        Label {
            text: qsTr('Scope')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('"Full Frame": the whole picture counts as the figure (no edge, so no debris); "Person": the figure that "Mask_Source" finds')
            }

        }

        Shotcut.ComboBox {
            id: scopeCombo

            implicitWidth: 180
            model: options.Scope
            onActivated: filter.set('Scope', options.Scope[index])
        }

        Shotcut.UndoButton {
            Layout.columnSpan: 2
            onClicked: {
                scopeCombo.currentIndex = options.Scope.indexOf(optionDefaults.Scope);
                filter.set('Scope', optionDefaults.Scope);
            }
        }

        Label {
            text: qsTr('Mask Source')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('with "Scope" "Person": the figure is the input\'s alpha (keyed input) or a luma key (opaque input)')
            }

        }

        Shotcut.ComboBox {
            id: maskSourceCombo

            implicitWidth: 180
            model: options.Mask_Source
            onActivated: filter.set('Mask_Source', options.Mask_Source[index])
        }

        Shotcut.UndoButton {
            Layout.columnSpan: 2
            onClicked: {
                maskSourceCombo.currentIndex = options.Mask_Source.indexOf(optionDefaults.Mask_Source);
                filter.set('Mask_Source', optionDefaults.Mask_Source);
            }
        }

        Label {
            text: qsTr('Luma Key')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('with "Mask_Source" "Luma Key": the brightness above which a pixel is figure')
            }

        }

        Shotcut.SliderSpinner {
            id: lumaKeySlider

            minimumValue: 0
            maximumValue: 1
            stepSize: 0.01
            decimals: 2
            onValueChanged: updateFilter('Luma_Key', value / maxima.Luma_Key, lumaKeyKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: lumaKeySlider.value = defaults.Luma_Key
        }

        Shotcut.KeyframesButton {
            id: lumaKeyKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, 'Luma_Key', lumaKeySlider.value / maxima.Luma_Key);
            }
        }

        Label {
            text: qsTr('Render Scale')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: qsTr('resolution of the effect pass: "Auto" (full up to the pixel count of 3840x2160), "Full", "75%" or "50%"')
            }

        }

        Shotcut.ComboBox {
            id: renderScaleCombo

            implicitWidth: 180
            model: options.Render_Scale
            onActivated: filter.set('Render_Scale', options.Render_Scale[index])
        }

        Shotcut.UndoButton {
            Layout.columnSpan: 2
            onClicked: {
                renderScaleCombo.currentIndex = options.Render_Scale.indexOf(optionDefaults.Render_Scale);
                filter.set('Render_Scale', optionDefaults.Render_Scale);
            }
        }

        Item {
            Layout.fillHeight: true
        }

    }

    Connections {
        function onChanged() {
            setControls();
        }

        function onInChanged() {
            updateSimpleKeyframes();
        }

        function onOutChanged() {
            updateSimpleKeyframes();
        }

        function onAnimateInChanged() {
            updateSimpleKeyframes();
        }

        function onAnimateOutChanged() {
            updateSimpleKeyframes();
        }

        function onPropertyChanged(name) {
            setControls();
        }

        target: filter
    }

    Connections {
        function onPositionChanged() {
            setControls();
        }

        target: producer
    }

}
