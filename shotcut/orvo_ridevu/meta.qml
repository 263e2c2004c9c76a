// Shotcut's description of the Orvo Ridevu frei0r filter: the name and
// keywords its filter search matches, the panel to load, and the ranged
// parameters its keyframes panel may animate (as MLT holds them, 0..1).
import QtQuick 2.0
import org.shotcut.qml 1.0

Metadata {
    type: Metadata.Filter
    name: "Orvo Ridevu"
    keywords: qsTr('streak trail motion debris sparks light relief', 'search keywords for the Orvo Ridevu video filter') + ' orvo ridevu'
    mlt_service: 'frei0r.orvo_ridevu'
    objectName: 'orvoRidevu'
    qml: 'ui.qml'

    keyframes {
        allowAnimateIn: true
        allowAnimateOut: true
        simpleProperties: ['Length', 'Direction', 'Threshold', 'Darken', 'Keep', 'Volume_3D', 'Mix', 'Motion', 'Motion_Sens', 'Motion_Decay', 'Studio_3D', 'Debris', 'Collide', 'Ground', 'Edge_Smooth', 'Inertia', 'Luma_Key']
        parameters: [
            Parameter {
                name: qsTr('Length')
                property: 'Length'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Direction')
                property: 'Direction'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Threshold')
                property: 'Threshold'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Darken')
                property: 'Darken'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Keep')
                property: 'Keep'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Volume 3D')
                property: 'Volume_3D'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Mix')
                property: 'Mix'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Motion')
                property: 'Motion'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Motion Sens')
                property: 'Motion_Sens'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Motion Decay')
                property: 'Motion_Decay'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Studio 3D')
                property: 'Studio_3D'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Debris')
                property: 'Debris'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Collide')
                property: 'Collide'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Ground')
                property: 'Ground'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Edge Smooth')
                property: 'Edge_Smooth'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Inertia')
                property: 'Inertia'
                isCurve: true
                minimum: 0
                maximum: 1
            },
            Parameter {
                name: qsTr('Luma Key')
                property: 'Luma_Key'
                isCurve: true
                minimum: 0
                maximum: 1
            }
        ]
    }

}
