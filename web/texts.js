// What the page itself says to the player, over or in place of the canvas (the game's own texts
// are drawn by the game, from its text tables). The page shown before the module loads keeps its
// one line, for a browser without WebGL 2, in index.html.
var salvoTexts = {
  // The store.
  storageRefused: '无法保存进度：此浏览器不允许本页存储数据，本次游戏的进度不会被保留。',
  saveFailed: '无法保存进度：浏览器拒绝了写入。之前保存的进度仍在，本页的进度暂存在内存中，下次保存时会再试。',
  saveFailedFull: '无法保存进度：设备存储空间已满。之前保存的进度仍在，本页的进度暂存在内存中；腾出空间后，下次保存时会再试。',
  savedAgain: '进度已保存。',
  // A store that cannot be read.
  damagedTitle: '存档无法读取',
  damagedBody: '本机保存的游戏进度已损坏，无法读取。',
  damagedChoice: '选择“重新开始”：损坏的存档会另外保留，游戏从头开始新的进度。\n选择“稍后再说”：本次游戏不保存进度，下次打开时会再次询问。',
  restart: '重新开始',
  later: '稍后再说',
  laterNotice: '本次游戏的进度不会被保留：存档无法读取，下次打开时会再次询问。',
  // One page at a time.
  otherPageTitle: '游戏已在另一个页面打开',
  otherPageBody: '同一时间只能在一个页面中玩。在此页面继续后，另一个页面会保存进度并停止。',
  takeOver: '在此页面继续',
  takingOver: '正在等待另一个页面保存进度…',
  stoppedTitle: '游戏已在另一个页面继续',
  stoppedBody: '本页的进度已保存，游戏在这里已停止。',
  stoppedUnsaved: '本页最近的进度未能保存，游戏在这里已停止。',
  // A recording played to its end.
  replayEnded: '录像已播放完毕，刷新页面即可重新播放。',
  // A phone held sideways.
  turnUpright: '请竖屏游戏',
  turnUprightHint: '将手机竖过来即可继续',
};
