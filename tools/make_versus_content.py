#!/usr/bin/env python3
"""Writes the two-player battle's content: the scene content/scenes/Versus.json and its templates.

The two sides mirror each other, so they are made from one description here and written out as
plain data; edit this file and run it again rather than editing the two halves by hand:
    python3 tools/make_versus_content.py
Unit and castle looks are taken from the single-player templates and recoloured per side.
"""
import copy
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), '..', 'content')
TEMPLATES = os.path.join(ROOT, 'templates')

RED = [0.85, 0.16, 0.12]
BLUE = [0.16, 0.32, 0.88]
# With the colour-blind setting on, the red side shows in orange: its colours, its health bars'
# darker shades, and the pure red (1, 0, 0) that the code gives Player 1's bars and flags.
ORANGE = [0.94, 0.55, 0.07]
CODE_RED, CODE_ORANGE = [1, 0, 0], [1, 0.55, 0]
PLAYER_ACCENT = [0.16, 0.32, 0.88]   # the single-player side's accent colour
PLAYER_LIGHT = [0.35, 0.58, 0.98]    # its lighter shade (the archer's tunic)
BRUTE_CLOTH = [0.78, 0.12, 0.1]

SELECTION_RING = [0.35, 1.0, 0.35]

SIDE_X = 40          # each side object stands this far from the centre line
FIELD = (124, 70)    # ground size along x (the field) and z
PIECE_LIVES = {'gate': 300, 'keep': 600, 'tower': 300, 'wall': 300}


def load(name):
    with open(os.path.join(TEMPLATES, name + '.json')) as f:
        return json.load(f)


def save(path, obj):
    with open(path, 'w') as f:
        json.dump(obj, f, indent=1)
        f.write('\n')


def recolour(node, old, new):
    for c in node.get('components', []):
        if c.get('type') == 'MeshShape' and c.get('color', [])[:3] == old:
            c['color'] = new + c['color'][3:]
    for ch in node.get('children', []):
        recolour(ch, old, new)


def layout(anchor, pivot, size, offset, anchor_high=None, aspects=None):
    """A widget's place; `aspects` lists its own placement on other screen shapes."""
    out = {'type': 'UiLayout', 'anchorLow': anchor, 'anchorHigh': anchor_high or anchor, 'pivot': pivot,
           'size': size, 'offset': offset}
    if aspects:
        out['aspects'] = aspects
    return out


# Screen shapes (width / height) the interface has placements of its own for: portrait phones and
# tablets, and the squarer screens up to 16:10. Wider screens take the 16:9 layout.
PORTRAIT = {'maxAspect': 0.9}
TALL = {'maxAspect': 1.7}
# The smallest screen, in reference pixels, every interface screen keeps room for.
# The battle shows no rectangle ad: its screens keep clear of the banner alone.
BANNER_ONLY = ['ad banner']
MINIMUM_SIZE = [720, 600]


def label(text, size, color, align='center'):
    return {'type': 'UiLabel', 'text': text, 'textSize': size, 'color': color, 'align': align}


def fill_layout():
    return layout([0, 0], [0.5, 0.5], [0, 0], [0, 0], [1, 1])


# ---------------------------------------------------------------- units

UNITS = {
    # name: (single-player template, unitType, settings, accent to recolour)
    'Knight': ('Knight', 'knight', {'lives': 120, 'damage': 16, 'minAttackDistance': 12,
                                    'castleStoppingDistance': 1.5}, PLAYER_ACCENT),
    'Archer': ('Archer', 'archer', {'lives': 70, 'damage': 10, 'minAttackDistance': 14,
                                    'castleStoppingDistance': 1.5}, PLAYER_ACCENT),
    'Brute': ('Brute', 'brute', {'lives': 240, 'damage': 20, 'minAttackDistance': 11,
                                 'castleStoppingDistance': 1.5}, BRUTE_CLOTH),
}


def light(colour):
    """A side's lighter shade, for the parts the single-player side shows in PLAYER_LIGHT."""
    return [round(v * 0.6 + 0.4, 3) for v in colour]


def unit_template(kind, colour_name, colour):
    base, unit_type, stats, accent = UNITS[kind]
    t = copy.deepcopy(load(base))
    t['name'] = colour_name.title() + ' ' + kind.lower()
    t['tag'] = 'Untagged'
    comps = []
    for c in t['components']:
        if c['type'] == 'Character':
            c = dict({'type': 'CharacterMultiplayer'}, **stats)
            c.update({'dieParticles': 'DeathEffect', 'unitType': unit_type, 'healthBarFill': 'Health/Healthbar'})
        elif c['type'] == 'archer':
            c = dict(c, type='ArcherMultiplayer')
        comps.append(c)
    t['components'] = comps
    # No dust in the two-player battle; the health bar always shows, in the side's colour; a
    # selected unit of either side shows the selection ring of the single-player side's units.
    t['children'] = [ch for ch in t['children'] if ch['name'] != 'dust']
    for ch in t['children']:
        if ch['name'] == 'selected object':
            for c in ch['components']:
                c['color'] = SELECTION_RING
        if ch['name'] == 'Health':
            ch.pop('active', None)
            bar = ch['children'][0]
            for c in bar['components']:
                if c['type'] == 'UiSlider':
                    full, half, empty = health_shades(colour)
                    c.update({'max': stats['lives'], 'value': stats['lives'],
                              'fillFull': full + [1], 'fillHalf': half + [1], 'fillEmpty': empty + [1]})
            bar['components'].append({'type': 'UiImage', 'color': colour + [1]})
    recolour(t, accent, colour)
    recolour(t, PLAYER_LIGHT, light(colour))
    if not any(c['type'] == 'SideColoured' for c in t['components']):
        t['components'].append({'type': 'SideColoured'})
    return t


def health_shades(colour):
    """The health bar's full, half and empty colours of a side."""
    return [colour, [round(v * 0.85, 3) for v in colour], [round(v * 0.65, 3) for v in colour]]


def side_colours():
    swaps = [{'usual': u, 'colourBlind': c} for u, c in zip(health_shades(RED), health_shades(ORANGE))]
    swaps.append({'usual': light(RED), 'colourBlind': light(ORANGE)})
    swaps.append({'usual': CODE_RED, 'colourBlind': CODE_ORANGE})
    return {'name': 'Side colours', 'components': [{'type': 'SideColours', 'swaps': swaps}]}


# ---------------------------------------------------------------- castle pieces

PIECES = [  # number, kind, side-local position (the front faces local -x, towards the centre)
    ('1', 'gate', [-6, 0, 0]),
    ('2', 'keep', [2, 0, 0]),
    ('3', 'tower', [-6, 0, -5]),
    ('4', 'tower', [-6, 0, 5]),
    ('5', 'wall', [-6, 0, -10]),
    ('6', 'wall', [-6, 0, 10]),
    ('7', 'tower', [-6, 0, -15]),
    ('8', 'tower', [-6, 0, 15]),
]
PIECE_TEMPLATES = {'gate': 'PlayerGate', 'keep': 'PlayerKeep', 'tower': 'PlayerTower', 'wall': 'PlayerWall'}


def piece_template(kind, colour_name, colour):
    t = copy.deepcopy(load(PIECE_TEMPLATES[kind]))
    t['name'] = colour_name.title() + ' ' + kind
    t['tag'] = 'Untagged'  # a side claims its pieces at start-up
    for c in t['components']:
        if c['type'] == 'Castle':
            c['lives'] = PIECE_LIVES[kind]
            c['fracture'] = 'Versus' + colour_name.title() + 'Ruin'
    recolour(t, PLAYER_ACCENT, colour)
    return t


def ruin_template(colour_name, colour):
    """What a fallen piece leaves, in its side's colour."""
    t = copy.deepcopy(load('PlayerRuin'))
    t['name'] = colour_name.title() + ' ruin'
    recolour(t, PLAYER_ACCENT, colour)
    t['components'].append({'type': 'SideColoured'})
    return t


# ---------------------------------------------------------------- interface

# Below the gold on narrower screens, on two lines where one does not fit.
DEPLOY_WARNING_ASPECTS = [dict(PORTRAIT, size=[680, 70], offset=[0, -240]), dict(TALL, size=[560, 70], offset=[0, -200])]


def hud():
    """One side's own interface; both sides have the same layout, only one is shown at a time."""
    gold_label = [1, 0.85, 0.2, 1]
    return {
        'name': 'HUD',
        'components': [fill_layout()],
        'children': [
            {'name': 'Gold bar back', 'components': [
                layout([1, 1], [1, 1], [240, 22], [-20, -96]),
                {'type': 'UiImage', 'sprite': 'loading_bar', 'color': [0.1, 0.1, 0.1, 0.7], 'pointerTarget': False}]},
            {'name': 'Gold bar', 'components': [
                layout([1, 1], [1, 1], [240, 22], [-20, -96]),
                {'type': 'UiImage', 'sprite': 'loading_bar', 'color': [1, 0.8, 0.15, 1], 'fill': 0,
                 'pointerTarget': False}]},
            {'name': 'Gold text', 'components': [
                layout([1, 1], [1, 1], [240, 40], [-20, -122]), label('0', 30, gold_label, 'right')]},
            {'name': 'Left castle strength bar back', 'components': [
                layout([0, 1], [0, 1], [300, 22], [20, -20]),
                {'type': 'UiImage', 'sprite': 'loading_bar', 'color': [0.1, 0.1, 0.1, 0.7], 'pointerTarget': False}]},
            {'name': 'Left castle strength bar', 'components': [
                layout([0, 1], [0, 1], [300, 22], [20, -20]),
                {'type': 'UiImage', 'sprite': 'loading_bar', 'color': [1, 0, 0, 1], 'pointerTarget': False}]},
            {'name': 'Left castle strength text', 'components': [
                layout([0, 1], [0, 1], [200, 30], [20, -44]), label('0', 22, [1, 1, 1, 1], 'left')]},
            # The own side's bar is always the left one: "You" marks it.
            {'name': 'Own side label', 'components': [
                layout([0, 1], [0, 1], [100, 30], [220, -44]), label('You', 22, [1, 0.85, 0.2, 1], 'right')]},
            {'name': 'Right castle strength bar back', 'components': [
                layout([1, 1], [1, 1], [300, 22], [-20, -20]),
                {'type': 'UiImage', 'sprite': 'loading_bar', 'color': [0.1, 0.1, 0.1, 0.7], 'pointerTarget': False}]},
            {'name': 'Right castle strength bar', 'components': [
                layout([1, 1], [1, 1], [300, 22], [-20, -20]),
                {'type': 'UiImage', 'sprite': 'loading_bar', 'color': [0, 0, 1, 1], 'pointerTarget': False}]},
            {'name': 'Right castle strength text', 'components': [
                layout([1, 1], [1, 1], [300, 30], [-20, -44]), label('0', 22, [1, 1, 1, 1], 'right')]},
            # On a portrait screen the unit buttons go a row up, clear of the buttons at the bottom right.
            {'name': 'Character buttons', 'components': [
                layout([0, 0], [0, 0], [400, 110], [250, 20], aspects=[dict(PORTRAIT, offset=[20, 100])])]},
            {'name': 'gold warning', 'components': [
                layout([0.5, 1], [0.5, 1], [420, 50], [0, -90], aspects=[dict(PORTRAIT, offset=[0, -180])]),
                label('Not enough gold', 30, [1, 0.2, 0.2, 1])]},
            {'name': 'Unit deploy warning 1', 'components': [
                layout([0.5, 1], [0.5, 1], [560, 50], [0, -140], aspects=DEPLOY_WARNING_ASPECTS),
                label('Deploy on your own half (right of the middle)', 26, [1, 0.35, 0.2, 1])]},
            {'name': 'Unit deploy warning 2', 'components': [
                layout([0.5, 1], [0.5, 1], [560, 50], [0, -140], aspects=DEPLOY_WARNING_ASPECTS),
                label('Deploy on your own half (left of the middle)', 26, [1, 0.35, 0.2, 1])]},
            # Shown after a tap on the ground that did nothing because deploy mode was off.
            {'name': 'deploy hint', 'components': [
                layout([0.5, 1], [0.5, 1], [760, 44], [0, -196],
                       aspects=[dict(PORTRAIT, size=[680, 70], offset=[0, -316]),
                                dict(TALL, size=[680, 70], offset=[0, -276])]),
                label('To place units: press Deploy (or E), then tap the ground', 26, [1, 1, 1, 1])]},
            {'name': 'Kills list', 'components': [layout([0, 1], [0, 1], [320, 30], [20, -80])]},
            {'name': 'Bomb button', 'components': [
                layout([1, 0], [1, 0], [110, 110], [-20, 44]),
                {'type': 'UiImage', 'sprite': 'bomb_button', 'color': [1, 1, 1, 1]},
                {'type': 'UiButton', 'clickable': False}]},
            {'name': 'Loading bar', 'components': [
                layout([1, 0], [1, 0], [110, 16], [-20, 20]),
                {'type': 'UiImage', 'sprite': 'loading_bar', 'color': [1, 0, 0, 1], 'fill': 0, 'pointerTarget': False}]},
            {'name': 'Character selection button', 'components': [
                layout([1, 0], [1, 0], [110, 60], [-150, 20]),
                {'type': 'UiImage', 'sprite': 'select_button', 'color': [1, 1, 1, 1]},
                {'type': 'UiButton'}]},
            # The aiming light of this side's bomb, and the ring on the ground that the army
            # command sizes to the blast.
            {'name': 'Bomb range', 'position': [0, 75, 0], 'rotation': [90, 0, 0], 'components': [
                {'type': 'ConeLight', 'coneAngle': 20, 'range': 120, 'color': [1, 0.3, 0.1, 1], 'intensity': 2}],
             'children': [{'name': 'Bomb ring', 'position': [0, 0, 74.92], 'rotation': [-90, 0, 0], 'components': [
                 {'type': 'MeshShape', 'shape': 'ring', 'size': [20, 0.02, 20], 'color': [1.0, 0.35, 0.1],
                  'lit': False}]}]},
        ],
    }


def unit_button():
    return {
        'name': 'Versus unit button',
        'components': [
            layout([0, 0], [0, 0], [120, 110], [0, 0]),
            {'type': 'UiImage', 'sprite': 'unit_button', 'color': [1, 1, 1, 1]},
            {'type': 'UiOutline', 'color': [1, 1, 1, 1], 'distance': [3, -3]},
            {'type': 'UiButton'}],
        'children': [
            # Price, damage and lives, on a dark plate just above the button; taller on small
            # screens, where the text stops shrinking with the screen.
            {'name': 'Stats label', 'components': [
                layout([0, 1], [0.5, 0], [0, 58], [0, 4], [1, 1], [{'maxScale': 0.75, 'size': [0, 84]}]),
                {'type': 'UiImage', 'sprite': 'stats_panel', 'color': [1, 1, 1, 0.9], 'pointerTarget': False},
                label('', 14, [1, 1, 1, 1])]}],
    }


def kill_notice():
    return {
        'name': 'Kill notice',
        'components': [layout([0, 1], [0, 1], [320, 26], [0, 0]), label('', 18, [1, 0.95, 0.6, 1], 'left'),
                       {'type': 'DeleteParticles', 'lifetime': 4}],
    }


def flag():
    return {
        'name': 'Flag', 'tag': 'Flag',
        'components': [{'type': 'MeshShape', 'shape': 'box', 'size': [0.08, 1.4, 2.2], 'color': [0.9, 0.9, 0.9],
                        'offset': [0, 5.2, 1.1]}],
        'children': [{'name': 'Pole', 'components': [
            {'type': 'MeshShape', 'shape': 'cylinder', 'size': [0.18, 6, 0.18], 'color': [0.35, 0.25, 0.15],
             'offset': [0, 3, 0]}]}],
    }


def versus_choice():
    """The computer-or-friend choice, for the main menu to include and show from its Versus button."""
    def choice_button(name, text, op, y):
        return {'name': name, 'components': [
            layout([0.5, 0.5], [0.5, 0.5], [300, 70], [0, y]),
            {'type': 'UiImage', 'sprite': 'unit_button', 'color': [1, 1, 1, 1]},
            {'type': 'UiButton', 'click': [{'object': 'Versus choice', 'behaviour': 'VersusChoice', 'operation': op}]}],
            'children': [{'name': name + ' label', 'components': [fill_layout(), label(text, 26, [0.12, 0.14, 0.2, 1])]}]}
    def strength_button(name, x):
        return {'name': name, 'components': [
            layout([0.5, 0.5], [0.5, 0.5], [96, 50], [x, 0]),
            {'type': 'UiImage', 'sprite': 'unit_button', 'color': [1, 1, 1, 1]},
            {'type': 'UiButton', 'click': [{'object': 'Versus choice', 'behaviour': 'VersusChoice',
                                            'operation': 'chooseStrength', 'arg': name}]}],
            'children': [{'name': name + ' label', 'components': [fill_layout(), label(name, 22, [0.12, 0.14, 0.2, 1])]}]}
    return {
        'name': 'Versus choice',
        'components': [fill_layout(), {'type': 'UiImage', 'color': [0, 0, 0, 0.6]},
                       {'type': 'VersusChoice', 'versusScene': 'Versus', 'joinAddress': '127.0.0.1',
                        'strengthRow': 'Computer strength',
                        # Hidden where the build has no network game (a browser).
                        'hostChoice': 'Host a network game', 'joinChoice': 'Join a network game'}],
        'children': [
            {'name': 'Versus choice title', 'components': [
                layout([0.5, 0.5], [0.5, 0.5], [500, 60], [0, 165]), label('Versus', 40, [1, 1, 1, 1])]},
            choice_button('Against the computer', 'Against the computer', 'playComputer', 75),
            # The computer's strength for "Against the computer".
            {'name': 'Computer strength', 'components': [layout([0.5, 0.5], [0.5, 0.5], [300, 50], [0, 5])],
             'children': [strength_button(n, x) for n, x in [('Easy', -102), ('Normal', 0), ('Hard', 102)]]},
            choice_button('With a friend', 'With a friend', 'playFriend', -70),
            choice_button('Host a network game', 'Host a network game', 'playHost', -155),
            choice_button('Join a network game', 'Join a network game', 'playJoin', -240),
        ],
    }


# ---------------------------------------------------------------- the scene

# The computer's strengths: how often it thinks, its group size, the cluster worth its bomb, and
# whether its groups answer what the other side fields.
STRENGTHS = [
    {'name': 'Easy', 'thinkInterval': 5, 'groupSize': 2, 'bombMinTargets': 10, 'answers': False},
    {'name': 'Normal', 'thinkInterval': 1.5, 'groupSize': 3, 'bombMinTargets': 4, 'answers': True},
    {'name': 'Hard', 'thinkInterval': 0.5, 'groupSize': 3, 'bombMinTargets': 3, 'answers': True},
]


def side(colour_name, colour, host):
    """A side object: its army command and battle manager, its castle pieces and its camera rig. A
    template of its own, so its references (the camera rig) resolve inside it."""
    pieces = [{'template': 'Versus' + colour_name.title() + kind.title(), 'name': number, 'position': pos,
               'rotation': [0, -90, 0]} for number, kind, pos in PIECES]
    rig = {
        # The rig's local z runs along the field and the camera's right axis along the rig's -z,
        # which is how the arrow buttons' bounds read: "left" raises local z up to 90, "right"
        # lowers it down to -90. Each side looks from its own long edge, its castle on the left.
        'name': 'Camera rig', 'position': [-SIDE_X, 14, 0], 'rotation': [0, 90, 0],
        'active': host,
        'children': [{'name': 'Main Camera', 'position': [-60, 8, 0], 'rotation': [20, 90, 0], 'components': [
            {'type': 'CameraView', 'fieldOfView': 55, 'fitAspect': 1.7778, 'nearPlane': 0.5, 'farPlane': 400},
            {'type': 'CamController', 'multiplayer': True, 'turnInParent': True, 'zoomSpeed': 20,
             'mouseSensitivity': 10, 'clampAngle': 60}]}],
    }
    troops = [{'deployableTroops': 'Versus' + colour_name.title() + k, 'troopCosts': cost,
               'buttonImage': icon}
              for k, cost, icon in [('Knight', 50, 'knight_icon'), ('Archer', 60, 'archer_icon'),
                                    ('Brute', 100, 'brute_icon')]]
    return {
        'name': 'GameManagerMultiplayer',
        'components': [
            {'type': 'GameManagerMultiplayer', 'fadespeed': 2, 'cam': 'Camera rig', 'menuScene': 'MainMenu'},
            {'type': 'CharacterManagerMultiplayer',
             'rectangleStyle': {'color': colour + [0.2], 'borderColor': colour + [1], 'border': 2},
             'newUnitEffect': 'DeployEffect', 'cursorTexture': 'cursor', 'cursorTexture1': 'cursor_select',
             'highlightSelectedButton': True, 'buttonHighlight': [1, 0.85, 0.2, 1],
             'button': 'VersusUnitButton', 'buttonSpacing': 130,
             'bombLoadingSpeed': 0.04, 'BombRange': 18, 'bombExplosion': 'BombExplosion',
             'killLabel': 'KillNotice', 'killLabelSpacing': 26,
             'ownHalfOnly': True, 'maxGold': 300, 'addGoldTime': 1, 'addGold': 15,
             'troops': troops, 'gold': 100, 'host': host},
            {'type': 'ComputerOpponent', 'enabled': False, 'thinkInterval': 0.5, 'groupSize': 3,
             'groupSpread': 2.5, 'deployDistance': 20, 'laneWidth': 18, 'bombMinTargets': 3,
             'counters': [{'faced': 'knight', 'answer': 'brute'}, {'faced': 'archer', 'answer': 'knight'},
                          {'faced': 'brute', 'answer': 'archer'}],
             # The menu's three strengths; Hard is the computer at full strength (the settings above).
             'strengths': STRENGTHS, 'strength': 'Normal'},
        ],
        'children': pieces + [rig],
    }


def binding(operation, arg=None, obj='Mobile multiplayer', behaviour='MobileMultiplayer'):
    b = {'object': obj, 'behaviour': behaviour, 'operation': operation}
    if arg is not None:
        b['arg'] = arg
    return b


def arrow(name, direction, offset):
    return {'name': name, 'components': [
        layout([0, 0.5], [0.5, 0.5], [70, 70], offset),
        {'type': 'UiImage', 'sprite': 'arrow_' + direction, 'color': [1, 1, 1, 0.8]},
        {'type': 'UiButton', 'press': [binding('moveCameraButtonDown', direction)],
         'release': [binding('moveCameraButtonUp', direction)]}]}


def desktop(operation):
    return binding(operation, obj='Desktop controls', behaviour='DesktopControls')


# The bindings of the mouse and keyboard (Tab hands over here, so deploy mode is on E).
HELP_TEXT = ('Mouse: Deploy (or E), then click the ground on your own half\n'
             'Right-drag: turn the camera    Wheel: zoom    R: reset the camera\n'
             'Arrows / WASD: pan    1–9: unit type    E: deploy mode    B: bomb\n'
             'Space: select units    X (held): clear them    Right-click: send them\n'
             'Tab: hand over (two players, one device)    Escape: pause    M: mute    H or ?: this help')


def help_panel():
    return {'name': 'Help panel', 'components': [  # hidden by the desktop controls at start
        layout([0.5, 0.5], [0.5, 0.5], [760, 170], [0, 40], aspects=[dict(PORTRAIT, size=[700, 320])]),
        {'type': 'UiImage', 'color': [0.05, 0.07, 0.12, 0.85]}],
        'children': [{'name': 'Help text', 'components': [fill_layout(), label(HELP_TEXT, 22, [1, 1, 1, 1])]}]}


def desktop_controls():
    return {'name': 'Desktop controls', 'components': [
        {'type': 'DesktopControls', 'turnSpeed': 1.0, 'zoomStep': 3, 'zoomNearest': 30, 'zoomFarthest': 15,
         'deployKey': 'e', 'helpPanel': 'Panels/Help panel'},
        {'type': 'VersusDesktopActions'}]}


def text_button(name, text, offset, click, sprite='deploy_button', anchor=(1, 0), size=(110, 60), text_size=18,
                aspects=None):
    return {'name': name, 'components': [
        layout(list(anchor), list(anchor), list(size), offset, aspects=aspects),
        {'type': 'UiImage', 'sprite': sprite, 'color': [1, 1, 1, 1]},
        {'type': 'UiButton', 'click': click}],
        'children': [{'name': name + ' label', 'components': [fill_layout(), label(text, text_size, [0.12, 0.14, 0.2, 1])]}]}


def scene():
    w, d = FIELD
    ground = {'name': 'Ground', 'tag': 'Battle ground', 'components': [
        {'type': 'CollisionBox', 'size': [w, 1, d], 'center': [0, -0.5, 0]},
        {'type': 'NavWalkable'},
        {'type': 'MeshShape', 'shape': 'box', 'size': [w, 1, d], 'color': [0.4, 0.62, 0.3], 'offset': [0, -0.5, 0]},
        # The centre strip belongs to neither side.
        {'type': 'MeshShape', 'shape': 'box', 'size': [4, 0.04, d], 'color': [0.62, 0.52, 0.36], 'offset': [0, 0, 0]}]}
    # What leaves the field (an arrow shot off the side, a unit pushed off) is taken out of the battle.
    bounds = {'name': 'Field bounds', 'components': [
        {'type': 'FieldBounds', 'margin': 20, 'depth': 10, 'unitTags': ['Player 1 unit', 'Player 2 unit']}]}
    meadow = {'name': 'Meadow', 'position': [0, -1.02, 0], 'components': [
        {'type': 'MeshShape', 'shape': 'plane', 'size': [600, 1, 600], 'color': [0.3, 0.5, 0.24]}]}
    flags = [{'template': 'Flag', 'name': 'Flag ' + n, 'position': p}
             for n, p in [('1', [-22, 0, -26]), ('2', [-22, 0, 26]), ('3', [22, 0, -26]), ('4', [22, 0, 26])]]

    result = {
        'name': 'Battle result', 'active': False,
        'components': [layout([0.5, 0.5], [0.5, 0.5], [520, 360], [0, 0]),
                       {'type': 'UiImage', 'color': [0.1, 0.1, 0.1, 0.95]},
                       {'type': 'UiPanel', 'alpha': 0}],
        'children': [
            {'name': 'result title', 'components': [layout([0.5, 1], [0.5, 1], [480, 70], [0, -20]),
                                                    label('', 48, [1, 1, 1, 1])]},
            {'name': 'duration caption', 'components': [layout([0.5, 1], [1, 1], [220, 36], [-10, -110]),
                                                        label('Duration', 24, [1, 1, 1, 1], 'right')]},
            {'name': 'duration', 'components': [layout([0.5, 1], [0, 1], [220, 36], [10, -110]),
                                                label('', 24, [1, 1, 1, 1], 'left')]},
            {'name': 'killed enemies caption', 'components': [layout([0.5, 1], [1, 1], [220, 36], [-10, -150]),
                                                              label('Enemies killed', 24, [1, 1, 1, 1], 'right')]},
            {'name': 'killed enemies', 'components': [layout([0.5, 1], [0, 1], [220, 36], [10, -150]),
                                                      label('', 24, [1, 1, 1, 1], 'left')]},
            {'name': 'killed allies caption', 'components': [layout([0.5, 1], [1, 1], [220, 36], [-10, -190]),
                                                             label('Units lost', 24, [1, 1, 1, 1], 'right')]},
            {'name': 'killed allies', 'components': [layout([0.5, 1], [0, 1], [220, 36], [10, -190]),
                                                     label('', 24, [1, 1, 1, 1], 'left')]},
            # Why a battle between two games ended early (the other side left), else empty.
            {'name': 'result reason', 'components': [layout([0.5, 1], [0.5, 1], [500, 32], [0, -230]),
                                                     label('', 20, [1, 0.85, 0.4, 1])]},
            text_button('Play again button', 'Play again', [-90, 30],
                        [binding('backToMenu', obj='GameManagerMultiplayer', behaviour='GameManagerMultiplayer')],
                        anchor=(0.5, 0), size=(160, 60)),
            text_button('Main menu button', 'Main menu', [90, 30],
                        [binding('mainMenu', obj='GameManagerMultiplayer', behaviour='GameManagerMultiplayer')],
                        anchor=(0.5, 0), size=(160, 60)),
        ],
    }
    connection = {
        'name': 'Connection',
        'components': [fill_layout(), {'type': 'UiImage', 'color': [0.05, 0.05, 0.08, 0.85]},
                       {'type': 'UiPanel', 'alpha': 1}],
        'children': [
            {'name': 'Connection text', 'components': [
                layout([0.5, 0.5], [0.5, 0.5], [900, 60], [0, 0],
                       aspects=[dict(PORTRAIT, size=[680, 100], offset=[0, 30])]),
                label('Waiting for both sides...', 34, [1, 1, 1, 1])]},
            # The host's own addresses on its networks, for the other player to type in.
            {'name': 'Connection addresses', 'components': [
                layout([0.5, 0.5], [0.5, 0.5], [1100, 40], [0, -60],
                       aspects=[dict(PORTRAIT, size=[680, 70], offset=[0, -60]), dict(TALL, size=[900, 40])]),
                label('', 24, [0.85, 0.9, 1, 1])]}],
    }
    canvas = {
        'name': 'Canvas', 'components': [{'type': 'UiScreen', 'referenceSize': [1280, 720], 'heightWeight': 0.5, 'minimumSize': MINIMUM_SIZE,
                                           'keepClearOf': BANNER_ONLY}],
        'children': [
            {'template': 'VersusHud', 'name': 'Left HUD'},
            {'template': 'VersusHud', 'name': 'Right HUD', 'active': False},
        ],
    }
    # The pause: the battle on one device waits under it; between two games it runs on.
    pause = {
        'name': 'Pause panel', 'active': False,
        'components': [fill_layout(), {'type': 'UiImage', 'color': [0, 0, 0, 0.55]}],
        'children': [{'name': 'Pause box', 'components': [
            layout([0.5, 0.5], [0.5, 0.5], [420, 260], [0, 0]), {'type': 'UiImage', 'color': [0.1, 0.1, 0.1, 0.95]}],
            'children': [
                {'name': 'Pause title', 'components': [layout([0.5, 1], [0.5, 1], [380, 60], [0, -20]),
                                                       label('Paused', 40, [1, 1, 1, 1])]},
                text_button('Resume button', 'Resume', [0, 100],
                            [binding('resume', obj='Versus match', behaviour='VersusPause')],
                            anchor=(0.5, 0), size=(240, 60), text_size=22),
                text_button('Leave battle button', 'Leave battle', [0, 25],
                            [binding('leave', obj='Versus match', behaviour='VersusPause')],
                            anchor=(0.5, 0), size=(240, 60), text_size=22),
            ]}],
    }
    # Two people on one device: the next player's screen hides the field until they tap it.
    hand_over = {
        'name': 'Hand-over screen', 'active': False,
        'components': [fill_layout(), {'type': 'UiImage', 'color': [0.06, 0.08, 0.12, 1]},
                       {'type': 'UiButton', 'click': [binding('beginTurn', obj='Versus match',
                                                              behaviour='VersusMatch')]}],
        'children': [
            {'name': 'Hand-over text', 'components': [
                layout([0.5, 0.5], [0.5, 0.5], [680, 70], [0, 20]), label('Player 2 — tap to begin', 44, [1, 1, 1, 1])]},
            {'name': 'Hand-over hint', 'components': [
                layout([0.5, 0.5], [0.5, 0.5], [680, 40], [0, -50]),
                label('Give the device to the next player', 24, [0.8, 0.85, 0.95, 1])]}],
    }
    panels = {
        'name': 'Panels', 'components': [{'type': 'UiScreen', 'referenceSize': [1280, 720], 'heightWeight': 0.5,
                                           'minimumSize': MINIMUM_SIZE, 'order': 2, 'keepClearOf': BANNER_ONLY}],
        'children': [result, connection, help_panel(), pause, hand_over],
    }
    mobile = {
        'name': 'Mobile multiplayer',
        'components': [{'type': 'UiScreen', 'referenceSize': [1280, 720], 'heightWeight': 0.5,
                                        'minimumSize': MINIMUM_SIZE, 'order': 1, 'keepClearOf': BANNER_ONLY},
                       {'type': 'MobileMultiplayer', 'moveUnits': 'move_units', 'selectUnits': 'select_units',
                        'MoveSpeed': 20}],
        'children': [{'name': 'Buttons', 'children': [
            arrow('Right arrow', 'right', [190, 0]),
            arrow('Left arrow', 'left', [50, 0]),
            arrow('Up arrow', 'up', [120, 70]),
            arrow('Down arrow', 'down', [120, -70]),
            text_button('Deploy units button', 'Deploy', [-150, 90], [binding('toggleDeployMode')]),
            {'name': 'Switch selection mode button', 'components': [
                layout([1, 0], [1, 0], [110, 60], [-270, 20]),
                {'type': 'UiImage', 'sprite': 'select_units', 'color': [1, 1, 1, 1]},
                {'type': 'UiButton', 'click': [binding('switchSelectionMode')]}]},
            text_button('Swap side button', 'Hand over', [-20, 170],
                        [binding('swapSides', obj='Versus match', behaviour='VersusMatch')], size=(110, 60)),
            # The mouse and keyboard's help and camera reset, at the top in the middle.
            # In portrait the castle strength bars fill the top row, so the two go under them.
            text_button('Pause button', 'II', [-99, -20], [binding('togglePause', obj='Versus match', behaviour='VersusPause')],
                        sprite='unit_button', anchor=(0.5, 1), size=(56, 56), text_size=26,
                        aspects=[dict(PORTRAIT, offset=[-99, -84])]),
            text_button('Help button', '?', [-33, -20], [desktop('toggleHelp')], sprite='unit_button',
                        anchor=(0.5, 1), size=(56, 56), text_size=30, aspects=[dict(PORTRAIT, offset=[-33, -84])]),
            text_button('Camera reset button', 'R', [33, -20], [desktop('resetCamera')], sprite='unit_button',
                        anchor=(0.5, 1), size=(56, 56), text_size=26, aspects=[dict(PORTRAIT, offset=[33, -84])]),
        ]}],
    }
    return {
        'main_camera': 'Main Camera',
        # Large armies steer as in the single-player battle: see its scene's "large_crowd".
        'settings': {'navigation': {'cell_size': 0.3, 'agent_radius': 0.5, 'large_crowd': {
            'from_agents': 32, 'velocity_bias': 0.5, 'divisions': 3, 'rings': 2, 'depth': 1, 'query_range': 3,
            'lone_agents_skip_avoidance': True, 'optimize_visibility': False, 'update_every': 3,
            'arrive_against_others': True}}},
        'objects': [
            {'name': 'Sun', 'rotation': [50, 30, 0], 'components': [{'type': 'SunLight', 'intensity': 1.0}]},
            {'name': 'Music', 'components': [{'type': 'MusicLoop', 'track': 'music_battle'}]},
            ground, bounds, meadow] + flags + [
            # The first side to start is Player 1: the red side on the left, listed first.
            {'template': 'VersusRedSide', 'position': [-SIDE_X, 0, 0],
             'set': {'CharacterManagerMultiplayer': {'hud': 'Canvas/Left HUD'}}},
            {'template': 'VersusBlueSide', 'position': [SIDE_X, 0, 0],
             'set': {'CharacterManagerMultiplayer': {'hud': 'Canvas/Right HUD'}}},
            {'name': 'target', 'position': [0, 0.05, 0], 'components': [
                {'type': 'MeshShape', 'shape': 'ring', 'size': [2.4, 0.02, 2.4], 'color': [1.0, 0.85, 0.2],
                 'lit': False},
                {'type': 'MeshShape', 'shape': 'cone', 'size': [0.4, 0.6, 0.4], 'color': [1.0, 0.85, 0.2],
                 'offset': [0, 1.2, 0], 'rotation': [180, 0, 0], 'lit': False}]},
            {'name': 'Versus match', 'components': [
                {'type': 'VersusMatch', 'computerOpponent': True, 'swapKey': 'tab',
                 'handOverPanel': 'Panels/Hand-over screen', 'handOverText': 'Panels/Hand-over screen/Hand-over text',
                 'beginKey': 'return'},
                {'type': 'VersusPause', 'pausePanel': 'Panels/Pause panel', 'menuScene': 'MainMenu'}]},
            # The battle between two games on a network: idle unless this game hosts or joins.
            {'name': 'Network session', 'components': [{
                'type': 'VersusSession', 'defaultPort': 27650, 'snapshotRate': 30, 'interpolationDelay': 0.1,
                'rejoinSeconds': 60, 'reconnectInterval': 2, 'helloSeconds': 5, 'timeoutSeconds': 3,
                'commandsPerSecond': 40, 'maxPacketBytes': 262144, 'maxOrderBytes': 8192,
                'fieldHalfLength': FIELD[0] / 2, 'fieldHalfWidth': FIELD[1] / 2,
                'quitAfterEndSeconds': 3, 'joinWaitSeconds': 60, 'endWaitSeconds': 20, 'goodbyeSeconds': 2}]},
            canvas, mobile, panels, desktop_controls(), side_colours(),
        ],
    }


def main():
    for colour_name, colour in [('red', RED), ('blue', BLUE)]:
        for kind in UNITS:
            save(os.path.join(TEMPLATES, 'Versus%s%s.json' % (colour_name.title(), kind)),
                 unit_template(kind, colour_name, colour))
        for kind in PIECE_TEMPLATES:
            save(os.path.join(TEMPLATES, 'Versus%s%s.json' % (colour_name.title(), kind.title())),
                 piece_template(kind, colour_name, colour))
        save(os.path.join(TEMPLATES, 'Versus%sRuin.json' % colour_name.title()), ruin_template(colour_name, colour))
    save(os.path.join(TEMPLATES, 'VersusRedSide.json'), side('red', RED, True))
    save(os.path.join(TEMPLATES, 'VersusBlueSide.json'), side('blue', BLUE, False))
    save(os.path.join(TEMPLATES, 'VersusHud.json'), hud())
    save(os.path.join(TEMPLATES, 'VersusUnitButton.json'), unit_button())
    save(os.path.join(TEMPLATES, 'KillNotice.json'), kill_notice())
    save(os.path.join(TEMPLATES, 'Flag.json'), flag())
    save(os.path.join(TEMPLATES, 'VersusChoice.json'), versus_choice())
    save(os.path.join(ROOT, 'scenes', 'Versus.json'), scene())


if __name__ == '__main__':
    main()
